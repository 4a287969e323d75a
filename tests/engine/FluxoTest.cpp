// O caminho inteiro de três manifestos contra o simulador, do INI aos documentos
// processados no disco: lote com espera, síncrono, consulta que recupera o protocolo,
// encerramento e cancelamento. Cada arquivo gravado passa no seu schema oficial.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/EventoMDFe.h"
#include "engine/Consulta.h"
#include "engine/EnvEvento.h"
#include "engine/Manifestos.h"
#include "engine/SimuladorDeTeste.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Fluxo : public teste::SimuladorDeTeste {
  protected:
    TManifesto& DoIni(int numero) {
        motor.Manifestos().Clear();
        return teste::CarregarRodoviario(motor, numero);
    }

    void Evento(TkmrTpEvento tipo, const TManifesto& item) {
        motor.EventoMDFe().Evento.Clear();
        TInfEvento& e = motor.EventoMDFe().Evento.New().InfEvento;
        e.tpEvento = tipo;
        e.chMDFe = item.NumID();
        e.dhEvento = TDataHora::Agora();
        e.detEvento.nProt = item.MDFe().procMDFe.nProt;
        e.detEvento.dtEnc = TDataHora::Agora();
        e.detEvento.cUF = 41;
        e.detEvento.cMun = teste::kCuritiba;
        e.detEvento.xJust = "Desistencia do embarque da carga";
        motor.EnviarEvento(1);
    }

    fs::path PastaDoManifesto() const { return pasta / "mdfe" / teste::kCNPJEmitente / "MDFe"; }
    fs::path PastaDoEvento(const std::string& tipo) const {
        return pasta / "eventos" / teste::kCNPJEmitente / "Evento" / tipo;
    }
};

TEST_F(Fluxo, DoIniAosDocumentosProcessados) {
    sim::TOpcoesSimulador opcoes = teste::ComLotes();
    opcoes.emProcessamento = 2;
    Simular(opcoes);
    auto& arquivos = motor.Configuracoes().Arquivos();
    arquivos.Salvar = true;
    arquivos.PathMDFe = (pasta / "mdfe").string();
    arquivos.PathEvento = (pasta / "eventos").string();
    arquivos.SepararPorCNPJ = true;
    arquivos.AdicionarLiteral = true;

    // 1. Lote, com o serviço ainda processando nas duas primeiras consultas.
    TManifesto& a = DoIni(201);
    const fs::path naoAssinado = pasta / "a-gerado.xml";
    std::ofstream(naoAssinado, std::ios::binary) << a.GerarXML();
    motor.Enviar(1);
    const std::string chaveA = a.NumID(), protocoloA = a.MDFe().procMDFe.nProt;
    EXPECT_TRUE(a.Confirmado());
    EXPECT_EQ(a.NomeArq(), (PastaDoManifesto() / (chaveA + "-mdfe.xml")).string());

    // 2. Síncrono.
    TManifesto& b = DoIni(202);
    motor.Enviar(2, false, true);
    const std::string chaveB = b.NumID();
    EXPECT_TRUE(b.Confirmado());

    // 3. O arquivo não assinado de A, de volta: assinado de novo, a consulta traz o protocolo.
    motor.Manifestos().Clear();
    fs::remove(PastaDoManifesto() / (chaveA + "-mdfe.xml"));
    ASSERT_TRUE(motor.Manifestos().LoadFromFile(naoAssinado.string(), false));
    TManifesto& recuperado = motor.Manifestos().Items(0);
    recuperado.Assinar();
    motor.Consultar();
    EXPECT_EQ(recuperado.MDFe().procMDFe.nProt, protocoloA);
    EXPECT_TRUE(fs::exists(PastaDoManifesto() / (chaveA + "-mdfe.xml")));

    // 4. Encerramento de A; cancelamento de B, carregado do seu processado.
    Evento(TkmrTpEvento::teEncerramento, recuperado);
    motor.Manifestos().Clear();
    ASSERT_TRUE(motor.Manifestos().LoadFromFile((PastaDoManifesto() / (chaveB + "-mdfe.xml")).string(), false));
    Evento(TkmrTpEvento::teCancelamento, motor.Manifestos().Items(0));
    EXPECT_TRUE(fs::exists(PastaDoEvento("Encerramento") / ("110112" + chaveA + "01-procEventoMDFe.xml")));
    EXPECT_TRUE(fs::exists(PastaDoEvento("Cancelamento") / ("110111" + chaveB + "01-procEventoMDFe.xml")));

    // Cada documento gravado passa no seu schema.
    int processados = 0, eventos = 0;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.ends_with("-mdfe.xml")) {
            ++processados;
            EXPECT_EQ(teste::ErrosXsd(teste::LerArquivo(entrada.path()), schemas / "procMDFe_v3.00.xsd"), "") << nome;
        } else if (nome.ends_with("-procEventoMDFe.xml")) {
            ++eventos;
            EXPECT_EQ(teste::ErrosXsd(teste::LerArquivo(entrada.path()), schemas / "procEventoMDFe_v3.00.xsd"), "")
                << nome;
        }
    }
    EXPECT_EQ(processados, 2);
    EXPECT_EQ(eventos, 2);

    // A autoridade ficou com A encerrado e B cancelado.
    motor.Consultar(chaveA);
    EXPECT_EQ(motor.WebServices().Consulta->cStat(), 132);
    motor.Consultar(chaveB);
    EXPECT_EQ(motor.WebServices().Consulta->cStat(), 101);
}

}  // namespace
}  // namespace lumo
