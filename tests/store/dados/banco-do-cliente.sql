-- Um banco de cliente como o ERP o tem: só as colunas que o sistema conhece, sem a coluna
-- ID no contador nem nas tabelas do ERP. {IDENTIDADE} vira a coluna de identidade do banco.
CREATE TABLE tabmdfe (ID {IDENTIDADE}, TipoEmissao VARCHAR(50), Modal VARCHAR(50), UFIni VARCHAR(2),
  UFFim VARCHAR(2), CodMunCarreg INTEGER, MunCarreg VARCHAR(80), RNTRC VARCHAR(30), CIOT VARCHAR(50),
  VeiculoTracaoCodInt VARCHAR(5), VeiculoTracaoPlaca VARCHAR(10), VeiculoTracaoRenavan VARCHAR(30),
  VeiculoTracaoTara NUMERIC(19,4), VeiculoTracaoCapacidade NUMERIC(19,4), VeiculoTracaoCapM3 NUMERIC(19,4),
  VeiculoTracaoTipoRod VARCHAR(50), VeiculoTracaoTipoCarga VARCHAR(50), VeiculoTracaoUF VARCHAR(2),
  CondutorNome VARCHAR(60), CondutorCPF VARCHAR(30), VeiculoReboqueCodInt VARCHAR(5), VeiculoReboquePlaca VARCHAR(10),
  VeiculoReboqueRenavan VARCHAR(30), VeiculoReboqueTara NUMERIC(19,4), VeiculoReboqueCapacidade NUMERIC(19,4),
  VeiculoReboqueCapM3 NUMERIC(19,4), VeiculoReboqueTipoRod VARCHAR(50), VeiculoReboqueTipoCarga VARCHAR(50),
  VeiculoReboqueUF VARCHAR(2), ValePedCNPJForn VARCHAR(30), ValePedCNPJPg VARCHAR(30), ValePedNumCompra VARCHAR(50),
  QtdCTE INTEGER, ValorTotal NUMERIC(19,4), PesoTotalCarga NUMERIC(19,4), UnidadeMedidaCarga VARCHAR(30),
  Observacoes VARCHAR(255), InformacoesFisco VARCHAR(255), NumManifesto INTEGER, QtdNFE INTEGER,
  CodMunDescarga INTEGER, MunDescarga VARCHAR(80), NumMDFE VARCHAR(20), Data TIMESTAMP, Status VARCHAR(20),
  LocalXML VARCHAR(250), UFPer VARCHAR(200), RespSeguro VARCHAR(20), NomeSeguro VARCHAR(150), SegApolice VARCHAR(20),
  SegCNPJ VARCHAR(20), NotaCompleta TEXT, Aver VARCHAR(150));
CREATE TABLE tabmdfecte (ID {IDENTIDADE}, IDMdfe INTEGER, ChaveCTE VARCHAR(60), TipoUnTransporte VARCHAR(30),
  PlacaUnTransporte VARCHAR(10), Lacre VARCHAR(60), NumLacre VARCHAR(60), TipoUnCarga VARCHAR(60), IdUnCarga VARCHAR(60),
  LacreUnCarga VARCHAR(60), ValorCTE NUMERIC(19,4), ChSegCodBarras VARCHAR(150), CodMunDescarga INTEGER,
  MunDescarga VARCHAR(150));
CREATE TABLE tabmdfenfe (ID {IDENTIDADE}, IDMdfe INTEGER, ChaveNFE VARCHAR(60), TipoUnTransporte VARCHAR(30),
  PlacaUnTransporte VARCHAR(10), Lacre VARCHAR(60), NumLacre VARCHAR(60), TipoUnCarga VARCHAR(60), IdUnCarga VARCHAR(60),
  LacreUnCarga VARCHAR(60), ValorNFE NUMERIC(19,4), ChSegCodBarras VARCHAR(150), CodMunDescarga INTEGER,
  MunDescarga VARCHAR(150));
CREATE TABLE tabmdfemunic (ID {IDENTIDADE}, IDMdfe INTEGER, CodMunDescarga INTEGER, MunDescarga VARCHAR(150),
  IDCte INTEGER, IDNFe INTEGER);
CREATE TABLE tabmdfeseguro (ID {IDENTIDADE}, IDMDFE INTEGER, RespSeguro VARCHAR(50), NomeSeguro VARCHAR(100),
  SegApolice VARCHAR(150), Aver VARCHAR(150), SegCNPJ VARCHAR(40));
CREATE TABLE CIDADES (Cidade VARCHAR(180), UF VARCHAR(2), ID {IDENTIDADE}, Descricao VARCHAR(180),
  Bairro VARCHAR(130), CEP VARCHAR(10), Codigo INTEGER);
CREATE TABLE MDFEletr (Numero INTEGER, MDF VARCHAR(50), Data VARCHAR(50));
CREATE TABLE venda (numnfe INTEGER, chavenfe VARCHAR(60), cliente VARCHAR(150), totalgeral NUMERIC(19,4),
  data TIMESTAMP);
CREATE TABLE cli_fornec (nome VARCHAR(150), razaosocial VARCHAR(150), codcidade INTEGER, cidade VARCHAR(150));
INSERT INTO CIDADES (Cidade, UF, Codigo) VALUES ('CURITIBA', 'PR', 4106902);
INSERT INTO venda (numnfe, chavenfe, cliente, totalgeral) VALUES (1234, '41250112345678000195550010000012341000012345', 'CLIENTE DO ERP', 1500.5);
INSERT INTO cli_fornec (nome, razaosocial, codcidade, cidade) VALUES ('CLIENTE DO ERP', 'CLIENTE DO ERP LTDA', 4106902, 'CURITIBA');
