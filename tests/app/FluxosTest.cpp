// O mapeamento do manifesto do banco e os fluxos de emitir, encerrar e cancelar, sobre um
// SQLite numa pasta temporária, com caixas roteirizadas, contra o simulador da autoridade
// com os schemas oficiais e os certificados de teste.

#include <QSqlQuery>
#include "FluxosDeTeste.h"

#include "app/logica/EditorMDFe.h"
#include "app/logica/GruposDoRodoviario.h"
#include "document/EventoMDFe.h"
#include "engine/RetRecepcao.h"
#include "support/Pdf.h"
#include "support/ValidacaoXsd.h"

namespace lumo::app {
namespace {

using teste::ChaveAtual;
using teste::Fluxos;
namespace fs = std::filesystem;
namespace ts = lumo::teste;

// ---- Mapeamento -------------------------------------------------------------------------

TEST_F(Fluxos, MapeamentoCompletoValidaNoSchemaOficial) {
    Completo();
    dm.TbProdPred.Edit();  // o local de carregamento por coordenadas, digitadas à brasileira
    dm.TbProdPred.FieldByName("LatCarrega").SetAsString("-25,4284");
    dm.TbProdPred.FieldByName("LonCarrega").SetAsString("-49,2733");
    dm.TbProdPred.FieldByName("CEPDescarrega").SetAsString("01310-100");
    dm.TbProdPred.Post();
    const TMDFe& m = Mapear("7");
    EXPECT_EQ(arquivo, (Pasta() / "XML" / "7-mdfe.xml").string());
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(m.Ide.nMDF, 7);
    EXPECT_NE(m.Ide.cMDF, 1);
    EXPECT_EQ(m.Ide.tpAmb, TkmrTipoAmbiente::taHomologacao);
    EXPECT_EQ(m.Ide.tpEmit, TTpEmitenteMDFe::teTransportadora);
    EXPECT_EQ(m.rodo.infANTT.RNTRC, "12345678");
    ASSERT_EQ(m.rodo.infANTT.infCIOT.Count(), 1);
    EXPECT_EQ(m.rodo.infANTT.infCIOT.Items(0).CNPJCPF, ts::kCPFValido);
    ASSERT_EQ(m.rodo.infANTT.valePed.disp.Count(), 1);
    EXPECT_EQ(m.rodo.veicTracao.tara, 8500);  // metade para o par
    EXPECT_EQ(m.rodo.veicTracao.capKG, 25000);
    EXPECT_EQ(m.rodo.veicTracao.tpRod, TzrtTipoRodado::trTruck);  // o rodado "1" antes de qualquer emissão pelo editor
    ASSERT_EQ(m.infDoc.infMunDescarga.Count(), 2);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Count(), 1);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(1).infNFe.Count(), 1);
    EXPECT_EQ(m.seg.Count(), 1);
    EXPECT_EQ(m.emit.enderEmit.email, "mdfe@lumo.com.br");

    auto& item = Motor().Manifestos().Items(0);
    item.Assinar();
    const std::string assinado = item.XMLAssinado();
    EXPECT_EQ(ts::ErrosXsd(assinado.substr(assinado.find("<MDFe")), ts::Schemas("v3.00") / "mdfe_v3.00.xsd"), "");
    const std::string texto = ts::LerArquivo(arquivo);
    for (const char* esperado :
         {"<RNTRC>12345678</RNTRC>", "<infCIOT><CIOT>123456789012</CIOT><CPF>52998224725</CPF></infCIOT>",
          "<nCompra>998877</nCompra>",
          "<prodPred><tpCarga>05</tpCarga><xProd>PECAS AUTOMOTIVAS</xProd><NCM>87089990</NCM>",
          "<Comp><tpComp>04</tpComp><vComp>1500.50</vComp></Comp><vContrato>1500.50</vContrato><indPag>0</indPag>",
          "<infBanc><PIX>fiscal@cliente.com.br</PIX></infBanc>",
          "<infLocalCarrega><latitude>-25.428400</latitude><longitude>-49.273300</longitude></infLocalCarrega>",
          "<infLocalDescarrega><CEP>01310100</CEP></infLocalDescarrega>"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    EXPECT_EQ(texto.find("<indAltoDesemp>"), std::string::npos);  // só quando escolhido
}

TEST_F(Fluxos, UmMunicipioDeDescargaNaoContaETerceiroMunicipioFicaDeFora) {
    Manifesto();
    Municipio(ts::kSaoPaulo, "SAO PAULO");  // uma linha só: ignorada
    Documento(true, 11, ts::kCuritiba, "CURITIBA");
    Documento(true, 13, 4113700, "LONDRINA");
    dm.TbMDFEAfterScroll();
    const TMDFe& so = Mapear();
    ASSERT_EQ(so.infDoc.infMunDescarga.Count(), 1);
    EXPECT_EQ(so.infDoc.infMunDescarga.Items(0).cMunDescarga, 4113700);  // o último CT-e
    EXPECT_EQ(so.infDoc.infMunDescarga.Items(0).infCTe.Count(), 2);

    Documento(false, 12, ts::kCuritiba, "CURITIBA");  // com NF-e: o município do manifesto
    dm.TbMDFEAfterScroll();
    EXPECT_EQ(Mapear().infDoc.infMunDescarga.Items(0).cMunDescarga, ts::kSaoPaulo);

    Municipio(ts::kCuritiba, "CURITIBA");  // duas linhas: por município; Londrina fica de fora
    dm.TbMDFEAfterScroll();
    const TMDFe& dois = Mapear();
    ASSERT_EQ(dois.infDoc.infMunDescarga.Count(), 2);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(0).infCTe.Count(), 0);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(1).infCTe.Count(), 1);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(1).infNFe.Count(), 1);
}

// O segundo código de barras é perguntado; o CIOT do campo antigo do manifesto, sem a lista,
// para a emissão pedindo a lista (o leiaute exige o responsável, que o campo não tem).
TEST_F(Fluxos, SegundoCodigoPerguntadoECiotAntigoPedeALista) {
    Manifesto();
    Documento(true, 11, ts::kCuritiba, "CURITIBA", "1");
    Documento(true, 13, ts::kCuritiba, "CURITIBA", "1");
    dm.TbMDFEAfterScroll();
    dialogos.Responder(QString("111"));
    dialogos.Responder(QString("222"));
    const TMDFe& m = Mapear("abc");
    EXPECT_EQ(Perguntas("Código de barras").size(), 2u);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Items(0).SegCodBarra, "111");
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Items(1).SegCodBarra, "222");
    EXPECT_EQ(m.Ide.nMDF, 0);
    EXPECT_EQ(fs::path(arquivo).filename(), "abc-mdfe.xml");

    Tb().Edit();
    Tb().FieldByName("CIOT").SetAsString("999999999999");
    Tb().Post();
    EXPECT_EQ(Mapear().rodo.infANTT.infCIOT.Items(0).CIOT, "123456789012");  // a lista vale
    dm.TbCIOT.Delete();
    dialogos.Caixas.clear();
    try {
        Mapear();
        ADD_FAILURE() << "CIOT antigo sem a lista";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(),
                     "O CIOT 999999999999 está gravado no campo antigo do manifesto. Inclua-o na lista \"CIOT\", com "
                     "o CNPJ/CPF do responsável pela geração, e emita de novo.");
    }
    EXPECT_TRUE(Perguntas("Informação").empty());
}

// Valores com a máscara do escritório, digitados nas configurações e no editor, chegam limpos
// ao XML e formatados ao DAMDFE; o nome acentuado vai em maiúsculas ao banco, ao XML e ao
// DAMDFE; um CEP que não é CEP para a emissão em vez de sumir.
TEST_F(Fluxos, MascarasDoEscritorioChegamAoXmlEAoDamdfe) {
    ajustes->Definir(TAjuste::EmitenteCNPJ, QString("12.345.678/0001-95"));
    ajustes->Definir(TAjuste::EmitenteCEP, QString("80010-000"));
    ajustes->Definir(TAjuste::EmitenteFone, QString("(41) 3333-4444"));
    ajustes->Definir(TAjuste::RetirarAcentos, false);
    config->AplicarConfigMotor();
    Manifesto();
    TEditorMDFe editor(dm, dialogos);
    Tb().Edit();
    Tb().FieldByName("CondutorNome").SetAsString(editor.FiltrarTecla("joão da silva")->toStdString());
    Tb().FieldByName("CondutorCPF").SetAsString("529.982.247-25");
    Tb().FieldByName("VeiculoTracaoPlaca").SetAsString(editor.FiltrarTecla("abc-1d23")->toStdString());
    Tb().FieldByName("ValePedCNPJForn").SetAsString("11.222.333/0001-81");
    dm.SalvarManifesto();
    EXPECT_EQ(Tb().FieldByName("CondutorNome").AsString(), "JOÃO DA SILVA");
    Documento(true, 12, ts::kCuritiba, "CURITIBA");
    dm.TbMDFECTE.Edit();
    dm.TbMDFECTE.FieldByName("PlacaUnTransporte").Clear();  // como as notas importadas do ERP
    dm.TbMDFECTE.Post();
    dm.TbMDFEAfterScroll();
    Mapear();
    const std::string xml = ts::LerArquivo(arquivo);
    auto& item = Motor().Manifestos().Items(0);
    item.Assinar();
    EXPECT_EQ(ts::ErrosXsd(item.XMLAssinado().substr(item.XMLAssinado().find("<MDFe")),
                           ts::Schemas("v3.00") / "mdfe_v3.00.xsd"),
              "");
    item.ImprimirPDF();
    const std::string damdfe = ts::TemFerramentasPdf() ? ts::TextoPdf(componentes.DAMDFE().ArquivoPDF()) : "";
    const struct {
        const char* campo;
        const char* noXml;
        const char* noDamdfe;
    } casos[] = {
        {"CNPJ do emitente", "<CNPJ>12345678000195</CNPJ>", "12.345.678/0001-95"},
        {"CEP", "<CEP>80010000</CEP>", "80010-000"},
        {"telefone", "<fone>4133334444</fone>", "3333-4444"},
        {"CPF do condutor", "<CPF>52998224725</CPF>", "529.982.247-25"},
        {"placa", "<placa>ABC1D23</placa>", "ABC1D23 - PR"},
        {"placa do documento sem placa", "<idUnidTransp>ABC1D23</idUnidTransp>", nullptr},
        {"CNPJ do fornecedor do vale-pedágio", "<CNPJForn>11222333000181</CNPJForn>", "11.222.333/0001-81"},
        {"nome do condutor", "<xNome>JOÃO DA SILVA</xNome>", "JOÃO DA SILVA"},
    };
    for (const auto& c : casos) {
        EXPECT_NE(xml.find(c.noXml), std::string::npos) << c.campo;
        if (c.noDamdfe && !damdfe.empty()) {
            EXPECT_NE(damdfe.find(c.noDamdfe), std::string::npos) << c.campo;
        }
    }

    ajustes->Definir(TAjuste::EmitenteCEP, QString("8001-000"));
    try {
        Mapear();
        FAIL() << "CEP inválido aceito";
    } catch (const ELumoDFeException& e) {
        EXPECT_NE(std::string(e.what()).find("CEP do emitente inválido"), std::string::npos) << e.what();
    }
}

// Três municípios de descarga: o mapeamento não filtra as listas do editor, e uma recusa
// deixa o manifesto com todos os documentos, que "Excluir" apaga inteiros.
TEST_F(Fluxos, TresMunicipiosDeixamAsListasInteiras) {
    sim::TOpcoesSimulador opcoes;
    opcoes.recusaNoProtocolo = 302;
    Simular(opcoes);
    Manifesto();
    Municipio(ts::kSaoPaulo, "SAO PAULO");
    Municipio(ts::kCuritiba, "CURITIBA");
    Municipio(4113700, "LONDRINA");
    Documento(true, 11, ts::kSaoPaulo, "SAO PAULO");
    Documento(true, 12, ts::kCuritiba, "CURITIBA");
    Documento(true, 13, 4113700, "LONDRINA");
    Documento(true, 14, ts::kCuritiba, "CURITIBA");
    Documento(false, 15, ts::kCuritiba, "CURITIBA");  // transportadora: não vai nem conta
    dm.TbMDFEAfterScroll();
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 4);
    EXPECT_EQ(dm.TbMDFENFE.RecordCount(), 1);
    const TMDFe& m = Mapear();
    EXPECT_EQ(m.tot.qCTe, 4);
    EXPECT_EQ(m.tot.qNFe, 0);
    EXPECT_DOUBLE_EQ(m.tot.vCarga, 4 * 750.25);
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 4);

    dialogos.Responder(QString());  // "Tem certeza que deseja excluir essa geração?"
    ASSERT_TRUE(TEditorMDFe(dm, dialogos).Excluir());
    banco::TConexao conexao(banco::LinkPadrao(pasta.Caminho()));
    for (const char* tabela : {"tabmdfecte", "tabmdfenfe", "tabmdfe"}) {
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.exec(QString("select count(*) from %1").arg(tabela)));
        q.next();
        EXPECT_EQ(q.value(0).toInt(), 0) << tabela;
    }
}

// ---- Fluxos ---------------------------------------------------------------------------------

// Emitir pelo lote: o número digitado menor que o proposto (com o aviso), o registro no
// banco, o processado válido, o contador, o DAMDFE no arquivo e as linhas de "Dados".
TEST_F(Fluxos, EmitirRegistraOProcessadoEOContador) {
    sim::TOpcoesSimulador opcoes;
    opcoes.lotesAtivos = true;
    Simular(opcoes);
    dm.GravarNumero(10);
    Completo();
    dialogos.Responder(QString());     // alterar o número: OK
    dialogos.Responder(QString("8"));  // o número
    dialogos.Responder(QString());     // 8 já passou: emitir mesmo assim
    dialogos.Responder(std::nullopt);  // lote: fica 1
    fluxos->Emitir(3);
    EXPECT_EQ(fluxos->TipoRodado(), "3");
    EXPECT_EQ(dialogos.Iniciais.front(), "11");
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "8");
    EXPECT_EQ(Tb().FieldByName("LocalXML").AsString(), (Pasta() / "XML" / "8-mdfe.xml").string());
    const std::string nota = Tb().FieldByName("NotaCompleta").AsString();
    EXPECT_EQ(ts::ErrosXsd(nota, ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"), "");
    EXPECT_EQ(dm.UltimoNumero(), 8);
    EXPECT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("DAMDFE"), std::string::npos);
    }
    const QStringList& dados = fluxos->Respostas.MemoDados;
    ASSERT_EQ(dados.size(), 10);
    EXPECT_EQ(dados[0], "");
    EXPECT_EQ(dados[1], "Envio MDFe");
    EXPECT_EQ(dados[2], "tpAmb: 2");
    EXPECT_EQ(dados[4], "cStat: " + QString::number(Motor().WebServices().Retorno->cStat()));
    EXPECT_TRUE(dados[8].startsWith("Recibo: ") && dados[8].size() > 8);
    EXPECT_TRUE(dados[9].startsWith("Protocolo: ") && dados[9].size() > 11);
    EXPECT_EQ(fluxos->Respostas.Aba, 5);
    EXPECT_EQ(ts::LerArquivo(fluxos->Respostas.XmlResposta), fluxos->Respostas.MemoResp.toStdString());
    EXPECT_EQ(Motor().Manifestos().Count(), 0);
}

// O serviço de lotes desativado (996): vai pelo síncrono na hora, e o log diz.
TEST_F(Fluxos, LoteRecusadoCom996VaiPeloSincrono) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    ASSERT_FALSE(fluxos->Respostas.memoLog.isEmpty());
    EXPECT_TRUE(fluxos->Respostas.memoLog.front().startsWith("Lote recusado com 996"));
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>100</cStat>")) << fluxos->Respostas.MemoResp.toStdString();
    EXPECT_EQ(fluxos->Respostas.MemoDados[4], "cStat: 100");
}

// Encerrar com o XML apagado: refeito do NotaCompleta, protocolo pela consulta, 135.
// Cancelar outro: evento registrado e "MDFE CANCELADA".
TEST_F(Fluxos, EncerrarComOArquivoApagadoECancelar) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    // O resultado aparece onde o usuário está, não só na área de respostas.
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("MDF-e 1 autorizado: 100 - Autorizado o uso do MDF-e\nChave: "))
        << dialogos.Caixas.back().Texto.toStdString();
    fs::remove(Tb().FieldByName("LocalXML").AsString());
    fluxos->Encerrar();
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEncerrada) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_TRUE(dialogos.Caixas.back().Texto.contains(": 135 - ")) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(Tb().FieldByName("LocalXML").AsString(), (Pasta() / "1-MDFE.xml").string());
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>135</cStat>"));
    EXPECT_TRUE(fluxos->Respostas.memoLog.back().startsWith("Arquivo gravado em: "));

    const std::string encerramento = Motor().EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo;

    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    dialogos.Responder(QString("  Carga nao embarcada no veiculo  "));
    fluxos->CancelarMDFe();
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kCancelada);
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>135</cStat>"));
    const std::string cancelamento = Motor().EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo;

    // Os dois eventos processados ficam, cada um com o nome da sua chave e tipo, e imprimem.
    ASSERT_NE(encerramento, cancelamento);
    for (const auto& [arquivo, titulo] : {std::pair{encerramento, "ENCERRAMENTO"}, {cancelamento, "CANCELAMENTO"}}) {
        SCOPED_TRACE(arquivo);
        ASSERT_TRUE(fs::exists(arquivo));
        EXPECT_EQ(ts::ErrosXsd(ts::LerArquivo(arquivo), ts::Schemas("v3.00") / "procEventoMDFe_v3.00.xsd"), "");
        Motor().EventoMDFe().Evento.Clear();
        ASSERT_TRUE(Motor().EventoMDFe().LerXML(arquivo));
        fs::remove(Pasta() / "impresso.pdf");
        Motor().ImprimirEvento();
        ASSERT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
        if (ts::TemFerramentasPdf()) {
            EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find(titulo), std::string::npos);
        }
    }
}

TEST_F(Fluxos, RecusasEGuardaNaoMudamOBanco) {
    Simular();
    Manifesto();
    Tb().Edit();
    Tb().FieldByName("Status").SetAsString(kEmTransito);
    Tb().Post();
    fluxos->Emitir(1);
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Você não pode alterar uma MDF-e em processo de conclusão ou concluida.");
    EXPECT_TRUE(simulador->Estado().NaoEncerrados(ts::kCNPJEmitente).empty());

    // Recusado (chave de CT-e inválida): nada gravado, contador igual, o XML da tentativa fica.
    Manifesto();
    Documento(true, 11, ts::kCuritiba, "CURITIBA");
    dm.TbMDFECTE.Edit();
    dm.TbMDFECTE.FieldByName("ChaveCTE").SetAsString(ChaveAtual(57, 11).substr(0, 43) + "0");
    dm.TbMDFECTE.Post();
    dm.TbMDFEAfterScroll();
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "");
    EXPECT_EQ(dm.UltimoNumero(), 0);
    EXPECT_TRUE(fs::exists(Pasta() / "XML" / "1-mdfe.xml"));
    EXPECT_FALSE(fluxos->Ocupado());

    // Lote que não é número: para depois do XML, antes de enviar.
    dialogos.Responder(std::nullopt);
    dialogos.Responder(QString());
    dialogos.Responder(QString("x"));
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(dm.UltimoNumero(), 0);
}

// A resposta geral 100 com o protocolo recusado (302, hoje uma rejeição): nada emitido, o
// manifesto segue editável e o contador no mesmo número; depois, autorizado com ele.
TEST_F(Fluxos, ProtocoloRecusadoNaoEmite) {
    sim::TOpcoesSimulador opcoes;
    opcoes.recusaNoProtocolo = 302;
    Simular(opcoes);
    Completo();
    try {
        fluxos->Emitir(1);
        FAIL() << "recusa tomada por autorização";
    } catch (const ELumoDFeException& e) {
        EXPECT_NE(std::string(e.what()).find("recusa simulada"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "");
    EXPECT_EQ(dm.UltimoNumero(), 0);

    simulador->Opcoes().recusaNoProtocolo = 0;
    fluxos->Emitir(1);
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "1");
}

// Carga lotação (um CT-e) sem o NCM e sem pagamento: parada antes de enviar com os códigos da
// autoridade e o que preencher, sem gastar número. Preenchida nas listas do editor, como o
// escritório faz, cada forma de pagamento é autorizada e o XML leva os grupos.
TEST_F(Fluxos, CargaLotacaoParadaAntesEAutorizadaComOsGruposPreenchidos) {
    Simular();
    const struct {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> pagamento;
        std::vector<std::pair<const char*, const char*>> parcelas;  // vencimento, valor
        std::vector<const char*> noXml;
    } casos[] = {
        {"banco a vista",
         {{"codBanco", "001"}, {"codAgencia", "1234-5"}, {"indPag", "À vista"}},
         {},
         {"<indPag>0</indPag>", "<infBanc><codBanco>001</codBanco><codAgencia>1234-5</codAgencia></infBanc>"}},
        {"IPEF a prazo",
         {{"CNPJIPEF", "11.222.333/0001-81"}, {"indPag", "1"}, {"tpAntecip", "Permite antecipar"}},
         {{"15/01/2027", "750,25"}, {"15/02/2027", "750,25"}},
         {"<indPag>1</indPag>",
          "<infPrazo><nParcela>001</nParcela><dVenc>2027-01-15</dVenc><vParcela>750.25</vParcela></infPrazo>",
          "<tpAntecip>1</tpAntecip><infBanc><CNPJIPEF>11222333000181</CNPJIPEF></infBanc>"}},
        {"PIX",
         {{"PIX", "FISCAL@CLIENTE.COM.BR"}, {"indPag", "0 - À vista"}},
         {},
         {"<PIX>FISCAL@CLIENTE.COM.BR</PIX>"}},
    };
    int numero = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Manifesto();
        Documento(true, 30 + numero, ts::kSaoPaulo, "SAO PAULO");
        dm.TbMDFEAfterScroll();
        TEditorMDFe editor(dm, dialogos);
        TGruposDoRodoviario grupos(dm, editor, dialogos);
        const auto coluna = [](const TListaDoManifesto& lista, const char* nome) {
            const auto& colunas = lista.Definicao().Colunas;
            return static_cast<std::size_t>(std::find_if(colunas.begin(), colunas.end(),
                                                         [&](const auto& c) { return c.Coluna == std::string(nome); }) -
                                            colunas.begin());
        };
        grupos.ProdutoPredominante.EditarCelula(0, coluna(grupos.ProdutoPredominante, "NCM"), "");
        dialogos.Responder(QString());  // excluir o pagamento: sim
        grupos.Pagamentos.Excluir(0);
        EXPECT_EQ(dm.TbComponentes.RecordCount(), 0);  // os componentes saem com ele
        try {
            fluxos->Emitir(1);
            ADD_FAILURE() << "carga lotação sem NCM e sem pagamento emitida";
        } catch (const ELumoDFeException& e) {
            const std::string texto = e.what();
            for (const char* esperado :
                 {"301 - Rejeição: O NCM do produto predominante da carga lotação deve ser informado.\nPreencha: "
                  "Produto predominante: NCM (prodPred/NCM)",
                  "302 - Rejeição: As informações de pagamento devem ser informadas para carga lotação.\nPreencha: "
                  "Pagamentos (infPag)"})
                EXPECT_NE(texto.find(esperado), std::string::npos) << texto;
        }
        EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
        EXPECT_EQ(dm.UltimoNumero(), numero);

        grupos.ProdutoPredominante.EditarCelula(0, coluna(grupos.ProdutoPredominante, "NCM"), "87089990");
        ASSERT_TRUE(grupos.Pagamentos.Incluir());
        for (const auto& [nome, valor] : std::vector<std::pair<const char*, const char*>>{
                 {"xNome", "INDUSTRIA CLIENTE SA"}, {"CNPJCPF", "11.222.333/0001-81"}, {"vContrato", "1.500,50"}})
            grupos.Pagamentos.EditarCelula(0, coluna(grupos.Pagamentos, nome), valor);
        for (const auto& [nome, valor] : caso.pagamento)
            grupos.Pagamentos.EditarCelula(0, coluna(grupos.Pagamentos, nome), valor);
        ASSERT_TRUE(grupos.Componentes.Incluir());
        grupos.Componentes.EditarCelula(0, 0, "Frete");
        grupos.Componentes.EditarCelula(0, 1, "1.500,50");
        for (std::size_t i = 0; i < caso.parcelas.size(); ++i) {
            ASSERT_TRUE(grupos.Parcelas.Incluir());
            const int linha = static_cast<int>(i);
            grupos.Parcelas.EditarCelula(linha, 0, QString::number(i + 1));
            grupos.Parcelas.EditarCelula(linha, 1, caso.parcelas[i].first);
            grupos.Parcelas.EditarCelula(linha, 2, caso.parcelas[i].second);
            EXPECT_EQ(grupos.Parcelas.Texto(linha, 1), caso.parcelas[i].first);
        }
        EXPECT_EQ(grupos.Pagamentos.Texto(0, coluna(grupos.Pagamentos, "vContrato")), "1.500,50");

        fluxos->Emitir(1);
        ++numero;
        ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
        const std::string nota = Tb().FieldByName("NotaCompleta").AsString();
        EXPECT_EQ(ts::ErrosXsd(nota, ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"), "");
        for (const char* esperado : caso.noXml) EXPECT_NE(nota.find(esperado), std::string::npos) << esperado;
        for (const char* esperado : {"<NCM>87089990</NCM>", "<infCIOT><CIOT>123456789012</CIOT>",
                                     "<Comp><tpComp>04</tpComp><vComp>1500.50</vComp></Comp>"})
            EXPECT_NE(nota.find(esperado), std::string::npos) << esperado;
    }
}

// A impressora que falta depois da autorização: o registro fica, e o erro aparece depois.
TEST_F(Fluxos, ImpressoraQueFaltaNaoPerdeAAutorizacao) {
    Simular();
    Completo();
    auto& relatorio = static_cast<TLumoMDFeDAMDFeRL&>(componentes.DAMDFE());
    relatorio.ArquivoImpressao = (Pasta() / "sem-pasta" / "impresso.pdf").string();
    fluxos->Emitir(1);
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    EXPECT_EQ(dm.UltimoNumero(), 1);
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "erro");
    EXPECT_TRUE(
        dialogos.Caixas.back().Texto.startsWith("O MDF-e foi autorizado e registrado, mas o DAMDFE não foi impresso"))
        << dialogos.Caixas.back().Texto.toStdString();
}

// A conexão cai depois de a autoridade autorizar: a situação pela chave recupera a
// autorização, que fica registrada.
TEST_F(Fluxos, RespostaPerdidaRecuperadaPelaConsulta) {
    Simular();
    Completo();
    derrubarEnvio = true;
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    EXPECT_EQ(ts::ErrosXsd(Tb().FieldByName("NotaCompleta").AsString(), ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"),
              "");
    ASSERT_FALSE(fluxos->Respostas.memoLog.isEmpty());
    EXPECT_TRUE(fluxos->Respostas.memoLog.back().startsWith("Sem a resposta do envio"));
}

}  // namespace
}  // namespace lumo::app
