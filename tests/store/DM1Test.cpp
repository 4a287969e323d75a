#include "store/DM1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "engine/RelogioDeTeste.h"
#include "store/ArmazemDeTeste.h"
#include "store/Erros.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

using banco::TDataset;
using banco::TEstadoDataset;

class DM1 : public teste::Armazem {
  protected:
    // Um manifesto gravado com um filho em cada tabela; devolve o seu ID.
    long long ManifestoComFilhos(const std::string& placa) {
        auto& dm = Modulo();
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString(placa);
        dm.TbMDFE.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2025, 1, 15));
        dm.TbMDFE.Post();
        const long long id = dm.TbMDFE.FieldByName("ID").AsInteger();
        for (auto [conjunto, coluna] : {std::pair{&dm.TbMDFECTE, "IDMdfe"},
                                        {&dm.TbMDFENFE, "IDMdfe"},
                                        {&dm.TabSeguro, "IDMDFE"},
                                        {&dm.TabMunicDesc, "IDMdfe"}}) {
            conjunto->Insert();
            conjunto->FieldByName(coluna).SetAsInteger(id);
            conjunto->Post();
        }
        return id;
    }
};

TEST_P(DM1, RegraDaRolagemLimpaOsFilhosDaLinhaNovaECarregaOsDaGravada) {
    auto& dm = Modulo();
    const long long primeiro = ManifestoComFilhos("AAA1111");
    ManifestoComFilhos("BBB2222");
    EXPECT_GT(primeiro, 0);

    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    ASSERT_EQ(dm.TbMDFE.RecordCount(), 2);
    ASSERT_TRUE(dm.TbMDFE.Locate("VeiculoTracaoPlaca", "aaa"));
    EXPECT_EQ(dm.TbMDFE.FieldByName("ID").AsInteger(), primeiro);
    for (TDataset* filhos : {&dm.TbMDFECTE, &dm.TbMDFENFE, &dm.TabSeguro, &dm.TabMunicDesc}) {
        ASSERT_EQ(filhos->RecordCount(), 1);
        EXPECT_EQ(filhos->FieldByName("idmdfe").AsInteger(), primeiro);
    }

    dm.TbMDFE.Insert();
    for (TDataset* filhos : {&dm.TbMDFECTE, &dm.TbMDFENFE, &dm.TabSeguro, &dm.TabMunicDesc})
        EXPECT_EQ(filhos->RecordCount(), 0);
    dm.TbMDFE.Cancel();
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 1);
}

TEST_P(DM1, SituacaoComAcentoVoltaIgual) {
    auto& dm = Modulo();
    ManifestoComFilhos("CCC3333");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("Status").SetAsString("MDFE EM TRÂNSITO");
    dm.TbMDFE.Post();
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("Status").AsString(), "MDFE EM TRÂNSITO");
    EXPECT_EQ(dm.TbMDFE.FieldByName("Data").AsDateTime(), TDataHora::Criar(2025, 1, 15));
    EXPECT_TRUE(dm.TbMDFE.FieldByName("NumMDFE").IsNull());
    EXPECT_EQ(dm.TbMDFE.FieldByName("QtdCTE").AsInteger(), 0);
}

// A situação de um emitido muda só se ele ainda está na situação lida (outra estação pode
// tê-lo transmitido antes); o manifesto em edição noutra linha não perde o que foi digitado.
TEST_P(DM1, SituacaoMudaSoDeQuemAindaEstaNela) {
    auto& dm = Modulo();
    ManifestoComFilhos("DDD4444");
    dm.RegistrarEmissao("5", "MDFE EM CONTINGÊNCIA", "/tmp/5-mdfe.xml", "<MDFe/>");
    const auto pendentes = dm.ManifestosNaSituacao("MDFE EM CONTINGÊNCIA");
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].NumMDFE, "5");
    EXPECT_EQ(pendentes[0].NotaCompleta, "<MDFe/>");

    ManifestoComFilhos("EEE5555");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("CondutorNome").SetAsString("DIGITADO");
    dm.MudarSituacao(pendentes[0], "MDFE EM TRÂNSITO", "/tmp/5-mdfe.xml", "<mdfeProc/>");
    EXPECT_EQ(dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").AsString(), "EEE5555");
    EXPECT_EQ(dm.TbMDFE.FieldByName("CondutorNome").AsString(), "DIGITADO");
    EXPECT_TRUE(dm.ManifestosNaSituacao("MDFE EM CONTINGÊNCIA").empty());
    ASSERT_EQ(dm.ManifestosNaSituacao("MDFE EM TRÂNSITO").size(), 1u);
    EXPECT_EQ(dm.ManifestosNaSituacao("MDFE EM TRÂNSITO")[0].NotaCompleta, "<mdfeProc/>");
    // A mesma leitura de antes já não vale: a situação mudou.
    EXPECT_THROW(dm.MudarSituacao(pendentes[0], "MDFE EM TRÂNSITO", "/tmp/5-mdfe.xml", "<outro/>"), banco::EBancoDados);
    EXPECT_EQ(dm.ManifestosNaSituacao("MDFE EM TRÂNSITO")[0].NotaCompleta, "<mdfeProc/>");
}

// Numa máquina no fuso de Brasília, a data da linha vai ao banco como foi digitada (o
// PostgreSQL a recebia convertida para UTC: 03:00) e volta igual, também como filtro.
TEST_P(DM1, DataGravadaSemDeslocamento) {
    const char* antes = std::getenv("TZ");
    const std::string fusoAntes = antes ? antes : "";
    ::setenv("TZ", "America/Sao_Paulo", 1);
    ::tzset();
    auto& dm = Modulo();
    ManifestoComFilhos("DDD4444");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2026, 12, 17));
    dm.TbMDFE.Post();
    QSqlQuery q(dm.Conexao().Banco());
    ASSERT_TRUE(q.exec("select cast(Data as varchar(30)) from tabmdfe"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith("2026-12-17") && q.value(0).toString().contains("00:00:00"))
        << q.value(0).toString().toStdString();
    TDataset porData(dm.Conexao(), "select * from tabmdfe where Data >= :PAR1 and Data < :PAR2");
    porData.SetParametro(1, TDataHora::Criar(2026, 12, 17));
    porData.SetParametro(2, TDataHora::Criar(2026, 12, 17, 0, 0, 1));
    porData.Open();
    EXPECT_EQ(porData.RecordCount(), 1);
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("Data").AsDateTime(), TDataHora::Criar(2026, 12, 17));
    if (antes)
        ::setenv("TZ", fusoAntes.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// A placa corrigida no manifesto: as NF-e que seguiam a placa antiga (ou vieram sem placa do
// ERP) passam à nova; a que o usuário pôs noutra placa, e as de reboque, ficam.
TEST_P(DM1, PlacaCorrigidaChegaAosDocumentosQueASeguiam) {
    auto& dm = Modulo();
    const long long id = ManifestoComFilhos("ABC1D23");
    auto& nfes = dm.TbMDFENFE;
    nfes.Edit();
    nfes.FieldByName("TipoUnTransporte").SetAsString("Rodo. Tracao");
    nfes.FieldByName("PlacaUnTransporte").SetAsString("ABC1D23");
    nfes.Post();
    for (const auto& [tipo, placa] :
         {std::pair{"Rodo. Tracao", "XYZ9A87"}, {"Rodo. Tracao", ""}, {"Rodo. Reboque", ""}}) {
        nfes.Insert();
        nfes.FieldByName("IDMdfe").SetAsInteger(id);
        nfes.FieldByName("TipoUnTransporte").SetAsString(tipo);
        nfes.FieldByName("PlacaUnTransporte").SetAsString(placa);
        nfes.Post();
    }
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("ABC1D24");
    dm.SalvarManifesto();
    EXPECT_EQ(dm.TbMDFE.State(), TEstadoDataset::dsBrowse);
    ASSERT_EQ(nfes.RecordCount(), 4);
    std::vector<std::string> placas;
    for (int i = 0; i < nfes.RecordCount(); ++i) placas.push_back(nfes.CampoDaLinha(i, "PlacaUnTransporte").AsString());
    std::sort(placas.begin(), placas.end());
    EXPECT_EQ(placas, (std::vector<std::string>{"", "ABC1D24", "ABC1D24", "XYZ9A87"}));
}

TEST_P(DM1, ContadorComecaDoZeroEGuardaOEmitido) {
    auto& dm = Modulo();
    EXPECT_EQ(dm.UltimoNumero(), 0);  // a emissão propõe 1
    dm.GravarNumero(41);
    EXPECT_EQ(dm.UltimoNumero(), 41);
    dm.GravarNumero(42);
    EXPECT_EQ(dm.UltimoNumero(), 42);
    EXPECT_EQ(dm.NumMDFE.RecordCount(), 1);
}

TEST_P(DM1, RestaurarXmlLocalGravaOArquivoEAtualizaOCaminho) {
    auto& dm = Modulo();
    ManifestoComFilhos("DDD4444");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("NumMDFE").SetAsString("1234");
    dm.TbMDFE.FieldByName("NotaCompleta").SetAsString("<mdfeProc>São Paulo</mdfeProc>");
    dm.TbMDFE.Post();
    const std::string caminho = dm.RestaurarXmlLocal();
    EXPECT_EQ(caminho, (pasta / "1234-MDFE.xml").string());
    EXPECT_EQ(teste::LerArquivo(caminho), "<mdfeProc>São Paulo</mdfeProc>");
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("LocalXML").AsString(), caminho);

    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("NumMDFE").SetAsString("../../tmp/x");
    dm.TbMDFE.Post();
    EXPECT_THROW(dm.RestaurarXmlLocal(), banco::EBancoDados);
}

TEST_P(DM1, ExcluirManifestoComCTeENFeDeixaSegurosEMunicipios) {
    auto& dm = Modulo();
    const long long id = ManifestoComFilhos("EEE5555");
    dm.ExcluirManifesto();
    EXPECT_EQ(dm.TbMDFE.RecordCount(), 0);
    for (const char* tabela : {"tabmdfeseguro", "tabmdfemunic"}) {
        TDataset resto(dm.Conexao(), std::string("select * from ") + tabela);
        resto.Open();
        ASSERT_EQ(resto.RecordCount(), 1) << tabela;
        EXPECT_EQ(resto.FieldByName("idmdfe").AsInteger(), id);
    }
    for (const char* tabela : {"tabmdfecte", "tabmdfenfe"}) {
        TDataset resto(dm.Conexao(), std::string("select * from ") + tabela);
        resto.Open();
        EXPECT_EQ(resto.RecordCount(), 0) << tabela;
    }
}

// Os grupos do rodoviário vivem nas tabelas deste sistema: gravados, lidos de novo por outro
// módulo, levados pela duplicação (com os componentes ligados aos pagamentos novos) e apagados
// com o manifesto; a cópia não leva número, situação, documentos nem o XML.
TEST_P(DM1, GruposDoRodoviarioGravadosDuplicadosEExcluidosJuntos) {
    const long long id = ManifestoComFilhos("ABC1D23");
    {
        auto& dm = Modulo();
        dm.TbMDFE.Edit();
        for (const auto& [coluna, valor] : {std::pair{"CondutorNome", "JOAO"},
                                            {"NumMDFE", "9"},
                                            {"Status", "Em Trânsito"},
                                            {"NotaCompleta", "<mdfeProc/>"},
                                            {"UFPer", "SC\r\n"}})
            dm.TbMDFE.FieldByName(coluna).SetAsString(valor);
        dm.TbMDFE.Post();
        dm.TbMDFEAfterScroll();
        const auto linha = [&](TDataset& d, std::initializer_list<std::pair<const char*, std::string>> campos) {
            d.Insert();
            d.FieldByName("IDMdfe").SetAsInteger(id);
            for (const auto& [coluna, valor] : campos) d.FieldByName(coluna).SetAsString(valor);
            d.Post();
            return d.FieldByName("ID").AsString();
        };
        linha(dm.TbProdPred, {{"tpCarga", "05"}, {"xProd", "PECAS"}, {"NCM", "87089990"}});
        linha(dm.TbCIOT, {{"CIOT", "123456789012"}, {"CNPJCPF", "52998224725"}});
        linha(dm.TbContratantes, {{"xNome", "CLIENTE"}, {"CNPJCPF", "11222333000181"}, {"vContratoGlobal", "5000"}});
        linha(dm.TbValePed, {{"CNPJForn", "11222333000181"}, {"vValePed", "12.5"}, {"tpValePed", "01"}});
        for (const char* banco : {"001", "237"}) {
            const std::string pag = linha(dm.TbPagamentos, {{"codBanco", banco}, {"vContrato", "900"}});
            linha(dm.TbComponentes, {{"IDPag", pag}, {"tpComp", "04"}, {"vComp", "900"}});
            linha(dm.TbParcelas, {{"IDPag", pag}, {"nParcela", "1"}, {"vParcela", "900"}});
        }
    }
    dm.reset();
    auto& dm = Modulo();  // outro módulo, como o programa aberto de novo
    ASSERT_TRUE(dm.TbMDFE.Locate("ID", std::to_string(id)));
    dm.TbMDFEAfterScroll();
    EXPECT_EQ(dm.TbProdPred.FieldByName("NCM").AsString(), "87089990");
    EXPECT_EQ(dm.TbPagamentos.RecordCount(), 2);
    EXPECT_EQ(dm.TbComponentes.RecordCount(), 1);  // os do pagamento corrente
    EXPECT_DOUBLE_EQ(dm.TbValePed.FieldByName("vValePed").AsFloat(), 12.5);

    teste::TRelogioDeTeste relogio;  // dois dias adiante: a cópia é datada pelo relógio dado
    relogio.Esperar(std::chrono::hours(48));
    dm.SetRelogio(relogio);
    dm.DuplicarManifesto();
    const long long copia = dm.TbMDFE.FieldByName("ID").AsInteger();
    EXPECT_NE(copia, id);
    EXPECT_EQ(dm.TbMDFE.FieldByName("Data").AsDateTime(), relogio.Agora().SomenteData());
    EXPECT_EQ(dm.TbMDFE.FieldByName("CondutorNome").AsString(), "JOAO");
    EXPECT_EQ(dm.TbMDFE.FieldByName("UFPer").AsString(), "SC\r\n");
    for (const char* vazia : {"NumMDFE", "Status", "NotaCompleta", "LocalXML"})
        EXPECT_EQ(dm.TbMDFE.FieldByName(vazia).AsString(), "") << vazia;
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 0);
    EXPECT_EQ(dm.TabSeguro.RecordCount(), 1);
    EXPECT_EQ(dm.TbCIOT.FieldByName("CIOT").AsString(), "123456789012");
    ASSERT_EQ(dm.TbPagamentos.RecordCount(), 2);
    dm.TbPagamentos.Last();
    EXPECT_EQ(dm.TbPagamentos.FieldByName("codBanco").AsString(), "237");
    ASSERT_EQ(dm.TbComponentes.RecordCount(), 1);
    EXPECT_EQ(dm.TbComponentes.FieldByName("IDPag").AsString(), dm.TbPagamentos.FieldByName("ID").AsString());
    EXPECT_EQ(dm.TbParcelas.RecordCount(), 1);

    dm.ExcluirManifesto();  // a cópia, com todos os seus grupos; o original fica inteiro
    for (const char* tabela : {"tabmdfeprodpred", "tabmdfepag", "tabmdfepagcomp", "tabmdfepagprazo", "tabmdfeciot",
                               "tabmdfecontratante", "tabmdfevaleped"}) {
        TDataset resto(dm.Conexao(), std::string("select * from ") + tabela + " where IDMdfe = :PAR1");
        resto.SetParametro(1, copia);
        resto.Open();
        EXPECT_EQ(resto.RecordCount(), 0) << tabela;
        resto.Close();
        resto.SetParametro(1, id);
        resto.Open();
        EXPECT_GT(resto.RecordCount(), 0) << tabela;
    }
}

// Uma transação desfeita no meio (o banco recusou uma linha) recarrega os conjuntos, mas o
// que o usuário digitou no manifesto e não salvou segue lá, em edição ou inclusão.
TEST_P(DM1, TransacaoDesfeitaNaoPerdeODigitadoNoManifesto) {
    auto& dm = Modulo();
    ManifestoComFilhos("EEE5555");
    for (const bool novo : {false, true}) {
        SCOPED_TRACE(novo ? "manifesto novo" : "manifesto gravado");
        if (novo)
            dm.TbMDFE.Insert();
        else
            dm.TbMDFE.Edit();
        dm.TbMDFE.FieldByName("CondutorNome").SetAsString("DIGITADO");
        dm.TbMDFE.FieldByName("PesoTotalCarga").SetAsFloat(1200);
        EXPECT_THROW(dm.EmTransacao([&] {
            dm.TbMDFE.Post();
            throw banco::EBancoDados("recusa no meio");
        }),
                     banco::EBancoDados);
        EXPECT_EQ(dm.TbMDFE.State(), novo ? TEstadoDataset::dsInsert : TEstadoDataset::dsEdit);
        EXPECT_EQ(dm.TbMDFE.FieldByName("CondutorNome").AsString(), "DIGITADO");
        EXPECT_DOUBLE_EQ(dm.TbMDFE.FieldByName("PesoTotalCarga").AsFloat(), 1200);
        dm.TbMDFE.Cancel();
    }
    QSqlQuery q(dm.Conexao().Banco());
    ASSERT_TRUE(q.exec("select count(*) from tabmdfe where CondutorNome = 'DIGITADO'"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// Outra instância (ou o ERP) muda a situação enquanto o editor tem o manifesto aberto.
TEST_P(DM1, SituacaoMudadaPorOutraConexaoRecusaGravarEExcluir) {
    auto& dm = Modulo();
    const long long id = ManifestoComFilhos("FFF6666");
    banco::TDM1 outro(link, pasta.string());
    ASSERT_TRUE(outro.TbMDFE.Locate("ID", std::to_string(id)));
    outro.TbMDFE.Edit();
    outro.TbMDFE.FieldByName("Status").SetAsString("MDFE ENCERRADA");
    outro.TbMDFE.Post();

    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("ZZZ0000");
    EXPECT_THROW(dm.TbMDFE.Post(), banco::EBancoDados);
    dm.TbMDFE.Cancel();
    EXPECT_THROW(dm.ExcluirManifesto(), banco::EBancoDados);

    // Nada mudou no banco: nem a placa, nem os filhos, nem o manifesto.
    TDataset manifesto(dm.Conexao(), "select * from tabmdfe");
    manifesto.Open();
    ASSERT_EQ(manifesto.RecordCount(), 1);
    EXPECT_EQ(manifesto.FieldByName("Status").AsString(), "MDFE ENCERRADA");
    EXPECT_EQ(manifesto.FieldByName("VeiculoTracaoPlaca").AsString(), "FFF6666");
    for (const char* tabela : {"tabmdfecte", "tabmdfenfe"}) {
        TDataset filhos(dm.Conexao(), std::string("select * from ") + tabela);
        filhos.Open();
        EXPECT_EQ(filhos.RecordCount(), 1) << tabela;
    }
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 1);  // o retrato voltou a ser o do banco
}

// O banco que o ERP já tem: o contador sem chave, as tabelas do ERP sem coluna nossa. O
// sistema grava pela chave de cada tabela e não acrescenta tabela nem coluna.
TEST_P(DM1, BancoDoClienteComAsColunasDoERP) {
    link.Embutido = false;
    std::map<QString, QStringList> antes;
    {
        banco::TConexao conexao(link);
        std::string roteiro = teste::LerArquivo(std::filesystem::path(MDFE_DADOS_STORE) / "banco-do-cliente.sql");
        const std::string identidade =
            GetParam() == "sqlite" ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "SERIAL PRIMARY KEY";
        for (std::size_t i; (i = roteiro.find("{IDENTIDADE}")) != std::string::npos;)
            roteiro.replace(i, 12, identidade);
        std::string comandos;
        for (const auto& linha : QString::fromStdString(roteiro).split('\n'))
            if (!linha.startsWith("--")) comandos += linha.toStdString() + "\n";
        for (const auto& comando : QString::fromStdString(comandos).split(';', Qt::SkipEmptyParts)) {
            if (comando.trimmed().isEmpty()) continue;
            QSqlQuery q(conexao.Banco());
            ASSERT_TRUE(q.exec(comando)) << q.lastError().text().toStdString();
        }
        for (const QString& tabela : conexao.Banco().tables()) {
            QStringList colunas;
            const QSqlRecord r = conexao.Banco().record(tabela);
            for (int i = 0; i < r.count(); ++i) colunas << r.fieldName(i).toLower();
            antes[tabela.toLower()] = colunas;
        }
    }
    auto& dm = Modulo();
    EXPECT_TRUE(dm.TabelasAusentesDoErp().empty());

    // O contador: a primeira linha incluída, depois a mesma alterada.
    EXPECT_EQ(dm.UltimoNumero(), 0);
    dm.GravarNumero(41);
    dm.GravarNumero(42);
    EXPECT_EQ(dm.UltimoNumero(), 42);
    EXPECT_EQ(dm.NumMDFE.RecordCount(), 1);

    // Manifesto com filhos: o ID vem do banco, e excluir leva os CT-e e NF-e.
    const long long id = ManifestoComFilhos("ABC1D23");
    EXPECT_GT(id, 0);
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("PesoTotalCarga").SetAsFloat(1234.5);
    dm.TbMDFE.Post();
    dm.TbMDFEAfterScroll();
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 1);
    dm.ExcluirManifesto();
    EXPECT_EQ(TDataset(dm.Conexao(), "select * from tabmdfecte").RecordCount(), 0);

    // As consultas do ERP respondem.
    TDataset vendas(dm.Conexao(), "select * from venda where numnfe = :PAR1");
    vendas.SetParametro(1, 1234);
    vendas.Open();
    ASSERT_EQ(vendas.RecordCount(), 1);
    EXPECT_EQ(vendas.FieldByName("cliente").AsString(), "CLIENTE DO ERP");
    EXPECT_TRUE(dm.TabCidades.Locate("Cidade", "CURITIBA"));

    std::map<QString, QStringList> depois;
    for (const QString& tabela : dm.Conexao().Banco().tables()) {
        QStringList colunas;
        const QSqlRecord r = dm.Conexao().Banco().record(tabela);
        for (int i = 0; i < r.count(); ++i) colunas << r.fieldName(i).toLower();
        depois[tabela.toLower()] = colunas;
    }
    // As tabelas que o banco tinha ficam como estavam; as deste sistema que faltavam são criadas.
    QStringList novas;
    for (const auto& [tabela, colunas] : depois) {
        if (!antes.contains(tabela))
            novas << tabela;
        else
            EXPECT_EQ(colunas, antes[tabela]) << tabela.toStdString();
    }
    for (const char* nossa : {"tabmdfeprodpred", "tabmdfepag", "tabmdfepagcomp", "tabmdfepagprazo", "tabmdfeciot",
                              "tabmdfecontratante", "tabmdfevaleped"})
        EXPECT_TRUE(depois.contains(nossa)) << nossa;
    for (const QString& tabela : novas) EXPECT_TRUE(tabela.startsWith("tabmdfe")) << tabela.toStdString();
}

// Sem o catálogo de municípios ao lado do programa, diz-se o que falta e o que fazer, e não
// fica uma tabela de cidades vazia para trás: o seletor não aparece vazio na volta seguinte.
TEST_P(DM1, CatalogoDeMunicipiosAusenteDizOQueFazerENaoDeixaCidadesVazias) {
    const std::string ausente = (pasta / "municipios-ibge.tsv").string();
    try {
        banco::TDM1 semCatalogo(link, pasta.string(), ausente);
        ADD_FAILURE() << "abriu sem o catálogo";
    } catch (const banco::EBancoDados& e) {
        EXPECT_NE(std::string(e.what()).find(ausente), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("O que fazer: reinstale o programa"), std::string::npos) << e.what();
    }
    std::ofstream(ausente) << "codigo\tnome\tuf\n4106902\tCuritiba\tPR\n";
    banco::TDM1 comCatalogo(link, pasta.string(), ausente);
    ASSERT_TRUE(comCatalogo.TabCidades.Locate("Codigo", "4106902"));
    EXPECT_EQ(comCatalogo.TabCidades.FieldByName("Cidade").AsString(), "CURITIBA");
}

INSTANTIATE_TEST_SUITE_P(Bancos, DM1, ::testing::Values("sqlite", "postgresql"), teste::NomeDoBanco);

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// Sem "Quimo.udl" o módulo cria o SQLite embutido na pasta; com ele, segue o vínculo.
TEST(DM1Vinculo, ArquivoDeVinculoOuBancoEmbutido) {
    const auto pasta = std::filesystem::temp_directory_path() / ("mdfe-vinculo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    {
        banco::TDM1 dm(pasta.string(), pasta.string());
        EXPECT_TRUE(std::filesystem::exists(pasta / "Quimo.db"));
        EXPECT_TRUE(dm.TbMDFE.Active());
        EXPECT_TRUE(dm.NumMDFE.Active());
        EXPECT_FALSE(dm.TbMDFECTE.Active());  // aberto só pela regra da rolagem, com linhas
        // O catálogo do IBGE que acompanha o programa, com os nomes como o seletor os procura.
        EXPECT_GT(dm.TabCidades.RecordCount(), 5500);
        ASSERT_TRUE(dm.TabCidades.Locate("Codigo", "4106902"));
        EXPECT_EQ(dm.TabCidades.FieldByName("Cidade").AsString(), "CURITIBA");
        EXPECT_EQ(dm.TabCidades.FieldByName("UF").AsString(), "PR");
        ASSERT_TRUE(dm.TabCidades.Locate("Codigo", "3550308"));
        EXPECT_EQ(dm.TabCidades.FieldByName("Cidade").AsString(), "SAO PAULO");
        EXPECT_TRUE(dm.TabelasAusentesDoErp().empty());
    }
    std::ofstream(pasta / "Quimo.udl", std::ios::binary) << "[oledb]\r\nProvider=LumoSQLite;Data Source=outro.db\r\n";
    {
        banco::TDM1 dm(pasta.string(), pasta.string());
        EXPECT_TRUE(std::filesystem::exists(pasta / "outro.db"));
        // Banco de cliente: as tabelas do ERP não são criadas, e a falta delas é dita.
        EXPECT_EQ(dm.TabelasAusentesDoErp(), (std::vector<std::string>{"venda", "cli_fornec"}));
        EXPECT_FALSE(dm.Conexao().Banco().tables().contains("venda", Qt::CaseInsensitive));
    }
    std::filesystem::remove_all(pasta);
}

// Duas janelas do programa no mesmo "Quimo.db" dariam dois contadores: a segunda é recusada
// com o motivo, e a trava some com a primeira. O banco anda em WAL, que não se perde numa queda.
TEST(DM1Vinculo, SegundaJanelaNoMesmoBancoEmbutidoEhRecusada) {
    const auto pasta = std::filesystem::temp_directory_path() / ("mdfe-instancia-" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    {
        banco::TDM1 primeira(pasta.string(), pasta.string());
        try {
            banco::TDM1 segunda(pasta.string(), pasta.string());
            ADD_FAILURE() << "a segunda janela abriu o mesmo banco";
        } catch (const banco::EBancoDados& e) {
            EXPECT_NE(std::string(e.what()).find("já está aberto por outra janela do programa"), std::string::npos)
                << e.what();
        }
        QSqlQuery modo(primeira.Conexao().Banco());
        ASSERT_TRUE(modo.exec("PRAGMA journal_mode") && modo.next());
        EXPECT_EQ(modo.value(0).toString(), "wal");
        // Outra conexão (o ERP, os testes) segue possível.
        banco::TConexao outra(banco::LinkPadrao(pasta.string()));
    }
    EXPECT_NO_THROW(banco::TDM1(pasta.string(), pasta.string()));
    std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace lumo
