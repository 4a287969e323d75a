// A impressão dos eventos em PDF, com e sem o manifesto.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RelatorioDeTeste.h"

#include <functional>
#include "core/Texto.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "report/Formatacao.h"

namespace lumo {
namespace {

using teste::Compactado;
using teste::TextoPdf;

// Prints the events held by the engine to PDF and checks title, details, marks and file names in
// what is read back. SetUp links relatorio to motor, so a test adds events to motor.EventoMDFe()
// and calls ImprimirEVENTOPDF(). The manifest reaches the print in one of two ways: passed as a
// pointer, or loaded in motor.Manifestos() when no argument is given. The mdfe member starts
// outside the engine, which lets the tests choose between the two. After printing, ArquivoPDF()
// tells where the result went, with one path per event.
class Evento : public teste::RelatorioDeTeste {
  protected:
    void SetUp() override {
        teste::RelatorioDeTeste::SetUp();
        // The base SetUp must have run before this; from here on the report finds its events in
        // motor.
        relatorio.SetLumoMDFe(&motor);
    }
    std::string Chave() const { return mdfe.infMDFe.Id.substr(4); }

    TLumoMDFe motor;
    TMDFe mdfe = teste::Autorizado();
};

TEST_F(Evento, EncerramentoComESemOManifesto) {
    teste::NovoEvento(motor.EventoMDFe(), TkmrTpEvento::teEncerramento, Chave());
    // These texts belong to the manifest's block, so they must appear with the manifest and be
    // gone without it, while the event's own data stays the same in both rounds.
    const char* doManifesto[] = {"MANIFESTO ELETRÔNICO DE DOCUMENTOS FISCAIS- MDF-e", "EMITENTE", "NOME / RAZÃO SOCIAL",
                                 "80010-000"};
    for (const bool comManifesto : {true, false}) {
        SCOPED_TRACE(comManifesto);
        // The null pointer stands for an event printed without its manifest; none is loaded in the
        // engine either, so there is nothing to fall back on.
        relatorio.ImprimirEVENTOPDF(comManifesto ? &mdfe : nullptr);
        const auto texto = Compactado(TextoPdf(relatorio.ArquivoPDF()));
        for (const char* esperado :
             {"ENCERRAMENTO", "Não possui valor fiscal, simples representação do Encerramento indicado abaixo.",
              "CONSULTE A AUTENTICIDADE DO ENCERRAMENTO NO SITE DA SEFAZ AUTORIZADORA.", "PRODUÇÃO", "110112",
              "135 - Evento registrado e vinculado a MDF-e", "141240000099999 06/03/2024 09:00:05",
              "Protocolo do MDFe Encerrado: 141240000012345", "Data do Encerramento : 06/03/2024",
              "Código do Município : 3550308"})
            EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
        for (const char* bloco : doManifesto) EXPECT_EQ(texto.find(bloco) != std::string::npos, comManifesto) << bloco;
        EXPECT_EQ(teste::PaginasPdf(relatorio.ArquivoPDF()), 1);
        EXPECT_FALSE(teste::TemAMarcaDePrevia(TextoPdf(relatorio.ArquivoPDF())));
    }
    // The last file printed is the one without the manifest, and it carries no barcode.
    EXPECT_EQ(teste::CodigosPdf(relatorio.ArquivoPDF()).size(), 0u);
    // Sem o registro da autoridade, o evento impresso é uma prévia.
    motor.EventoMDFe().Evento.Items(0).RetInfEvento.nProt.clear();
    // The manifest passed is still authorised, so the preview mark here depends on the protocol of
    // the event and not on that of the manifest.
    relatorio.ImprimirEVENTOPDF(&mdfe);
    EXPECT_TRUE(teste::TemAMarcaDePrevia(TextoPdf(relatorio.ArquivoPDF())));
}

TEST_F(Evento, CancelamentoEmHomologacaoComOManifestoCarregado) {
    teste::NovoEvento(motor.EventoMDFe(), TkmrTpEvento::teCancelamento, Chave(), TkmrTipoAmbiente::taHomologacao);
    // The manifest is loaded in the engine and the print below gets no argument; "EMITENTE" among
    // the expected texts shows that the loaded one was found.
    auto& carregado = motor.Manifestos().Add();
    carregado.MDFe() = mdfe;
    relatorio.ImprimirEVENTOPDF();
    const auto arquivo = relatorio.ArquivoPDF();
    const auto texto = Compactado(TextoPdf(arquivo));
    for (const char* esperado :
         {"CANCELAMENTO", "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "Protocolo do MDFe Cancelado: 141240000012345",
          "Motivo do Cancelamento : Carga devolvida ao remetente", "EMITENTE"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    // An event sheet with its manifest carries the key's bars and no QR Code.
    EXPECT_THAT(teste::CodigosPdf(arquivo), ::testing::ElementsAre("CODE-128:" + Chave()));
    EXPECT_NE(teste::MetadadosPdf(arquivo).find("Title:           DAMDFe EVENTO - MDFe " + Chave()), std::string::npos);

    // A marca não cobre a descrição, e a chave inteira cabe na sua caixa (metade esquerda da folha).
    for (const auto& [a, b] : teste::PalavrasSobrepostas(arquivo))
        ADD_FAILURE() << "\"" << a.texto << "\" sobre \"" << b.texto << "\"";
    const auto chave = Compactado(FormatarChave(Chave()));
    const auto ultimo = chave.substr(chave.rfind(' ') + 1);
    const auto palavras = teste::PalavrasPdf(arquivo);
    const auto achada =
        std::find_if(palavras.begin(), palavras.end(), [&](const auto& p) { return p.texto == ultimo; });
    ASSERT_NE(achada, palavras.end());
    // In points, 6 mm on the left is about 17.0 and 5.1 mm on the right about 14.5, which leaves
    // some 563.5 of the 595. Half of that plus the left margin, less 2 of slack, puts the limit
    // for the key near 296.8.
    const double margem = 6 / 25.4 * 72, largura = 595.0 - margem - 5.1 / 25.4 * 72;
    EXPECT_LE(achada->xMax, margem + largura / 2 - 2);
}

// Cada evento da viagem impresso com o seu título e o que ele traz.
TEST_F(Evento, EventosDaViagemComOsSeusDetalhes) {
    // The full sample only lends its payments to the cases below; the manifest printed with each
    // event is still mdfe.
    TMDFe completo;
    teste::PreencherCompleto(completo, TModalMDFe::moRodoviario);
    const auto& pagamentos = completo.rodo.infANTT.infPag;
    const struct {
        TkmrTpEvento tipo;
        std::function<void(TDetEvento&)> detalhe;
        std::vector<std::string> esperados;
    } casos[] = {
        {TkmrTpEvento::teInclusaoCondutor,
         [](TDetEvento& d) {
             d.xNome = "MARIA SOUZA";
             d.CPF = "52998224725";
         },
         {"INCLUSÃO DE CONDUTOR", "Nome: MARIA SOUZA", "CPF : 52998224725"}},
        {TkmrTpEvento::teInclusaoDFe,
         [](TDetEvento& d) {
             d.xMunCarrega = "Curitiba";
             auto& doc = d.infDoc.New();
             doc.xMunDescarga = "Sao Paulo";
             doc.chNFe = teste::ChaveDeTeste(55, 5);
         },
         {"INCLUSÃO DE DOCUMENTOS FISCAIS ELETRÔNICOS", "Local de Carregamento: Curitiba",
          teste::ChaveDeTeste(55, 5) + " - Sao Paulo"}},
        {TkmrTpEvento::tePagamentoOperacao,
         [&](TDetEvento& d) {
             // The pair holds the number of trips and which one this is, so {2, 1} is printed as
             // "2 (esta é a 1ª)".
             d.infViagens = {2, 1};
             d.infPag = pagamentos;
         },
         {"PAGAMENTO DA OPERAÇÃO DE TRANSPORTE", "Viagens: 2 (esta é a 1ª)",
          "Pagamento a Transportador (12.345.678/0001-95): R$ 900,00 a prazo", "Componente 99: R$ 900,00 - Frete",
          "Parcela 1: 15/02/2025 R$ 800,00", "Banco: 001 Agência: 1234", "PIX: chave@pix.com"}},
        {TkmrTpEvento::teConfirmaServMDFe,
         [](TDetEvento&) {},
         {"CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE", "Protocolo do MDFe: 141240000012345"}},
        {TkmrTpEvento::teAlteracaoPagtoServMDFe,
         [&](TDetEvento& d) {
             // Only the second payment of the sample goes in. It has a foreign identifier,
             // AR99999, where the first shows a CNPJ, and is paid at once rather than in
             // instalments.
             d.infPag.Clear();
             d.infPag.New() = pagamentos.Items(1);
         },
         {"ALTERAÇÃO DO PAGAMENTO DO SERVIÇO DE TRANSPORTE", "Pagamento a (AR99999): R$ 50,00 à vista",
          "PIX: chave@pix.com"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.tipo));
        // The list is emptied in each round because two events would make ArquivoPDF() return two
        // paths in one string, which could not be opened as a file.
        motor.EventoMDFe().Evento.Clear();
        auto& evento = teste::NovoEvento(motor.EventoMDFe(), caso.tipo, Chave());
        caso.detalhe(evento.InfEvento.detEvento);
        relatorio.ImprimirEVENTOPDF(&mdfe);
        const auto texto = Compactado(TextoPdf(relatorio.ArquivoPDF()));
        // The expected text is compacted too, so spacing does not decide the match.
        for (const auto& esperado : caso.esperados)
            EXPECT_NE(texto.find(Compactado(esperado)), std::string::npos) << esperado << "\n" << texto;
        EXPECT_TRUE(teste::PalavrasSobrepostas(relatorio.ArquivoPDF()).empty());
    }
}

TEST_F(Evento, DoisEventosDoisArquivos) {
    const auto& a = teste::NovoEvento(motor.EventoMDFe(), TkmrTpEvento::teEncerramento, Chave());
    const auto& b = teste::NovoEvento(motor.EventoMDFe(), TkmrTpEvento::teCancelamento, Chave());
    relatorio.ImprimirEVENTOPDF();
    // Each file is named after the digits of the event's Id, and the paths are joined with CR LF
    // in the order the events were added.
    const auto esperado = (pasta / (SomenteNumeros(a.InfEvento.Id) + "-procEventoMDFe.pdf")).string() + "\r\n" +
                          (pasta / (SomenteNumeros(b.InfEvento.Id) + "-procEventoMDFe.pdf")).string();
    EXPECT_EQ(relatorio.ArquivoPDF(), esperado);
    // Skipping the two characters of the CR LF leaves the second path, which must hold the
    // cancellation, the second event added.
    EXPECT_NE(TextoPdf(esperado.substr(esperado.find("\r\n") + 2)).find("CANCELAMENTO"), std::string::npos);
}

}  // namespace
}  // namespace lumo
