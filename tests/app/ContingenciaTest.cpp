// A emissão em contingência pelo editor: a autoridade paralisada, o manifesto assinado em
// contingência e impresso com o aviso, o prazo no relógio de teste, e a transmissão do mesmo
// documento quando ela volta, até o encerramento.

#include "FluxosDeTeste.h"
#include "engine/Recepcao.h"
#include "engine/RelogioDeTeste.h"
#include "support/Pdf.h"
#include "support/ValidacaoXsd.h"

namespace lumo::app {
namespace {

using teste::Certificado;
using teste::Fluxos;
namespace fs = std::filesystem;
namespace ts = lumo::teste;
using namespace std::chrono_literals;

std::string ElementoMDFe(const std::string& xml) {
    const auto inicio = xml.find("<MDFe"), fim = xml.find("</MDFe>");
    return inicio == std::string::npos || fim == std::string::npos ? std::string()
                                                                   : xml.substr(inicio, fim + 7 - inicio);
}

TEST_F(Fluxos, ContingenciaComAAutoridadeParalisada) {
    sim::TOpcoesSimulador opcoes;
    opcoes.paralisadoAte = std::chrono::steady_clock::now() + 1h;
    Simular(opcoes);
    ts::TRelogioDeTeste relogio;
    Motor().SetRelogio(relogio);
    Completo();
    dialogos.Responder(std::nullopt);  // o número proposto
    dialogos.Responder(std::nullopt);  // o lote 1
    dialogos.Responder(QString());     // emitir em contingência: Sim
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmContingencia) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    const std::string assinado = Tb().FieldByName("NotaCompleta").AsString();
    EXPECT_EQ(ts::ErrosXsd(assinado, ts::Schemas("v3.00") / "mdfe_v3.00.xsd"), "");
    EXPECT_NE(assinado.find("<tpEmis>2</tpEmis>"), std::string::npos);
    const std::string chave = TextoEntre(assinado, "Id=\"MDFe", "\"");
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(chave[34], '2');  // a forma de emissão na chave
    EXPECT_TRUE(ts::SignDoQrCodeConfere(ConteudoDoElemento(assinado, "qrCodMDFe"), Certificado("empresa.crt")));

    // O DAMDFE impresso vale sem protocolo: o aviso no lugar dele e o QR Code com o `sign`.
    ASSERT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    if (ts::TemFerramentasPdf()) {
        const std::string texto = ts::TextoPdf((Pasta() / "impresso.pdf").string());
        EXPECT_NE(texto.find("EMISSÃO EM CONTINGÊNCIA"), std::string::npos) << texto;
        bool lido = false;
        for (const auto& codigo : ts::CodigosPdf((Pasta() / "impresso.pdf").string()))
            if (codigo.starts_with("QR-Code:"))
                lido = ts::SignDoQrCodeConfere(codigo.substr(8), Certificado("empresa.crt"));
        EXPECT_TRUE(lido) << "o QR Code impresso não traz o sign que confere com o certificado";
    }

    // Sem autorização não se encerra; e o prazo corre no relógio de teste.
    EXPECT_THROW(fluxos->Encerrar(), ELumoDFeException);
    relogio.Esperar(150h);
    const auto pendentes = fluxos->PendentesDeTransmissao();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].Chave, chave);
    EXPECT_NEAR(pendentes[0].HorasRestantes, 18, 0.1);
    fluxos->TransmitirPendentes();
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "aviso");
    EXPECT_TRUE(dialogos.Caixas.back().Texto.contains("faltam 18 horas")) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_TRUE(dialogos.Caixas.back().Texto.contains("ATENÇÃO: menos de 24 horas para transmitir o(s) MDF-e 1"));
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmContingencia);

    // A autoridade volta: "Emitir" de novo transmite o mesmo documento, sem chave nova.
    simulador->Opcoes().paralisadoAte = {};
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("Transmitidos e autorizados:\nMDF-e 1: autorizado, protocolo "))
        << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    const std::string processado = Tb().FieldByName("NotaCompleta").AsString();
    EXPECT_EQ(ts::ErrosXsd(processado, ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"), "");
    EXPECT_EQ(ElementoMDFe(processado), ElementoMDFe(assinado)) << "o documento transmitido mudou";
    EXPECT_EQ(ts::LerArquivo(Tb().FieldByName("LocalXML").AsString()), processado);
    EXPECT_TRUE(fluxos->PendentesDeTransmissao().empty());

    // A reimpressão do autorizado sai sem o aviso; e agora ele se encerra.
    fs::remove(Pasta() / "impresso.pdf");
    Motor().Manifestos().Clear();
    Motor().Manifestos().LoadFromString(processado);
    Motor().Manifestos().Items(0).Imprimir();
    if (ts::TemFerramentasPdf()) {
        const std::string texto = ts::TextoPdf((Pasta() / "impresso.pdf").string());
        EXPECT_EQ(texto.find("CONTINGÊNCIA"), std::string::npos);
        // A hora da impressão é a do relógio do motor, 150 horas adiante.
        EXPECT_NE(texto.find("DATA / HORA DA IMPRESSÃO: " + relogio.Agora().Formatar("dd/mm/yyyy")), std::string::npos)
            << texto;
    }
    fluxos->Encerrar();
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEncerrada) << dialogos.Caixas.back().Texto.toStdString();
}

// Recusar a contingência deixa o manifesto como estava: nada gravado, número nenhum gasto.
TEST_F(Fluxos, ContingenciaRecusadaNaoGastaONumero) {
    sim::TOpcoesSimulador opcoes;
    opcoes.paralisadoAte = std::chrono::steady_clock::now() + 1h;
    Simular(opcoes);
    Completo();
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "sim/não");
    EXPECT_TRUE(dialogos.Caixas.back().Texto.contains("Emitir em contingência?"));
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
    EXPECT_EQ(dm.UltimoNumero(), 0);
    fluxos->TransmitirPendentes();
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Nenhum MDF-e em contingência aguardando transmissão.");
}

}  // namespace
}  // namespace lumo::app
