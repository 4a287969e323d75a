#include "engine/RegrasDaAutoridade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "support/Manifestos.h"

namespace lumo {
namespace {

// O rodoviário completo é carga lotação (um CT-e) de um proprietário TAC, com NCM, pagamentos
// com banco e CIOT: passa em qualquer dia.
TMDFe Completo(TkmrTipoAmbiente ambiente) {
    TMDFe mdfe;
    teste::PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.tpAmb = ambiente;
    return mdfe;
}

void SemTAC(TMDFe& m) {
    m.rodo.veicTracao.prop.tpProp = TzrtProp::tpOutros;
    for (auto& reboque : m.rodo.veicReboque) reboque.prop.tpProp = TzrtProp::tpOutros;
}

// Só as regras das notas de 2025 e 2026: o manifesto montado aqui não tem chave (Id).
std::vector<int> CodigosComData(const TMDFe& m, TDataHora dia) {
    std::vector<int> codigos;
    for (const auto& v : ConferirRegrasDaAutoridade(m, {nullptr, dia}))
        if ((v.cStat >= 301 && v.cStat <= 304) || v.cStat == 684) codigos.push_back(v.cStat);
    return codigos;
}

TEST(RegrasDaAutoridade, CadaRegraComDataValeDesdeOSeuDiaEmCadaAmbiente) {
    const TDataHora homologacao2025 = TDataHora::Criar(2025, 7, 1), producao2025 = TDataHora::Criar(2025, 10, 6),
                    ciot2026 = TDataHora::Criar(2026, 11, 23);
    const struct {
        const char* nome;
        std::function<void(TMDFe&)> alterar;
        std::vector<int> esperados;
        TDataHora homologacao, producao;
    } casos[] = {
        {"lotacao sem NCM", [](TMDFe& m) { m.prodPred.NCM.clear(); }, {301}, homologacao2025, producao2025},
        {"lotacao sem pagamento e sem TAC",
         [](TMDFe& m) {
             SemTAC(m);
             m.rodo.infANTT.infPag.Clear();
         },
         {302},
         homologacao2025,
         producao2025},
        {"TAC sem pagamento",
         [](TMDFe& m) { m.rodo.infANTT.infPag.Clear(); },
         {302, 303},
         homologacao2025,
         producao2025},
        {"TAC com um pagamento sem banco",
         [](TMDFe& m) { m.rodo.infANTT.infPag.Items(1).infBanc.PIX.clear(); },
         {303},
         homologacao2025,
         producao2025},
        {"emitente TAC com RNTRC sem banco",
         [](TMDFe& m) {
             SemTAC(m);
             m.Ide.tpTransp = TTransportadorMDFe::ttTAC;
             m.rodo.infANTT.infPag.Items(0).infBanc = {};
         },
         {303},
         homologacao2025,
         producao2025},
        {"TAC sem CIOT antes da NT 2026.001",
         [](TMDFe& m) { m.rodo.infANTT.infCIOT.Clear(); },
         {304},
         homologacao2025,
         producao2025},
        {"sem CIOT e sem TAC",
         [](TMDFe& m) {
             SemTAC(m);
             m.rodo.infANTT.infCIOT.Clear();
         },
         {684},
         ciot2026,
         ciot2026},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const auto ambiente : {TkmrTipoAmbiente::taHomologacao, TkmrTipoAmbiente::taProducao}) {
            TMDFe m = Completo(ambiente);
            c.alterar(m);
            const TDataHora inicio = ambiente == TkmrTipoAmbiente::taProducao ? c.producao : c.homologacao;
            EXPECT_TRUE(CodigosComData(m, inicio.SomarDias(-1)).empty()) << static_cast<int>(ambiente);
            EXPECT_EQ(CodigosComData(m, inicio), c.esperados) << static_cast<int>(ambiente);
        }
    }
}

TEST(RegrasDaAutoridade, SoCargaLotacaoRodoviariaDeQuemPrestaOTransporteExigeNCMEPagamento) {
    const TDataHora dia = TDataHora::Criar(2025, 10, 6);
    const struct {
        const char* nome;
        std::function<void(TMDFe&)> alterar;
        bool lotacao;
    } casos[] = {
        {"um CT-e de transportadora", [](TMDFe&) {}, true},
        {"dois documentos",
         [](TMDFe& m) { m.infDoc.infMunDescarga.Items(0).infNFe.New().chNFe = teste::ChaveDeTeste(55, 9); }, false},
        {"carga propria sem tipo de transportador",
         [](TMDFe& m) {
             m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
             m.Ide.tpTransp = TTransportadorMDFe::ttNenhum;
         },
         false},
        {"carga propria com tipo de transportador",
         [](TMDFe& m) {
             m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
             m.Ide.tpTransp = TTransportadorMDFe::ttETC;
         },
         true},
        {"CT-e globalizado", [](TMDFe& m) { m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCTeGlobalizado; }, true},
        {"aereo", [](TMDFe& m) { m.Ide.modal = TModalMDFe::moAereo; }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TMDFe m = Completo(TkmrTipoAmbiente::taProducao);
        SemTAC(m);
        m.prodPred.NCM.clear();
        m.rodo.infANTT.infPag.Clear();
        c.alterar(m);
        EXPECT_EQ(CodigosComData(m, dia), c.lotacao ? std::vector<int>({301, 302}) : std::vector<int>{});
    }
}

// Em contingência a autoridade recebe até 168 horas depois da emissão (a recepção na hora de
// Brasília, a emissão no fuso da UF do emitente); a emissão normal não conta prazo aqui.
TEST(RegrasDaAutoridade, ContingenciaSoDentroDas168Horas) {
    TMDFe m = Completo(TkmrTipoAmbiente::taProducao);
    m.emit.enderEmit.UF = "AM";  // uma hora atrás de Brasília
    m.Ide.dhEmi = TDataHora::Criar(2026, 12, 1, 10, 0, 0);
    const auto codigo228 = [&](int horasDepois) {
        const TDataHora recepcao =
            TDataHora::Criar(2026, 12, 1, 11, 0, 0).SomarMilissegundos(horasDepois * 3'600'000LL);
        for (const auto& v : ConferirRegrasDaAutoridade(m, {nullptr, recepcao}))
            if (v.cStat == 228) return true;
        return false;
    };
    m.Ide.tpEmis = TkmrTipoEmissao::teContingencia;
    EXPECT_FALSE(codigo228(168));
    EXPECT_TRUE(codigo228(169));
    m.Ide.tpEmis = TkmrTipoEmissao::teNormal;
    EXPECT_FALSE(codigo228(400));
}

// A página das regras traz a tabela do código, sem tirar nem pôr.
TEST(RegrasDaAutoridade, ATabelaDaDocumentacaoEhADoCodigo) {
    std::ifstream arquivo(MDFE_DOCS_DIR "/regras-de-negocio.md");
    ASSERT_TRUE(arquivo) << MDFE_DOCS_DIR;
    const std::string pagina{std::istreambuf_iterator<char>(arquivo), {}};
    const std::string tabela = TabelaDasRegrasEmMarkdown();
    EXPECT_NE(pagina.find("<!-- tabela das regras: início -->\n" + tabela + "<!-- tabela das regras: fim -->"),
              std::string::npos)
        << "a tabela que a página deve trazer:\n"
        << tabela;
    EXPECT_NE(tabela.find("| 301 | Rejeição: O NCM do produto predominante da carga lotação deve ser informado. | "),
              std::string::npos);
    EXPECT_NE(tabela.find(" | 01/07/2025 | 06/10/2025 | sim | NT 2025.001"), std::string::npos);
}

}  // namespace
}  // namespace lumo
