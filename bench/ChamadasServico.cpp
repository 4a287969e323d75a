// Chamadas de serviço seguidas num processo, pelo motor, contra o simulador no servidor TLS
// local com certificado do cliente: o custo de CPU do cliente em cada chamada.
//
//   ./bench_chamadas_servico
//
// StatusServico/MesmoMotor: um motor, N consultas de status (a conexão, a sessão TLS, as
// raízes e o par do certificado já prontos depois da primeira).
// StatusServico/MotorNovo: um motor novo a cada consulta (o PFX lido, a conexão e o aperto
// de mãos de novo; as raízes do sistema continuam as do processo), como um "mdfe status".

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Certificados.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "engine/LumoMDFe.h"
#include "engine/StatusServico.h"

namespace {

using namespace lumo;
namespace fs = std::filesystem;

fs::path Certificado(const char* nome) {
    return lumo::bench::PastaDosCertificados() / nome;
}

struct TAmbiente {
    sim::TSimuladorSefaz simulador{sim::TOpcoesSimulador{}};
    sim::TServidorTls servidor{Certificado("servidor.crt").string(), Certificado("servidor.key").string(),
                               Certificado("ca.crt").string(),
                               [this](const sim::TPedidoHttp& p) { return simulador.Atender(p); }};
    fs::path servicos = lumo::bench::PastaDosCertificados() / "servicos.ini";

    TAmbiente() {
        std::ofstream(servicos) << "[MDFe_PR_H]\nMDFeStatusServico_3.00=" << servidor.Url("/ws/status") << "\n";
    }
};

TAmbiente& Ambiente() {
    static TAmbiente ambiente;
    return ambiente;
}

std::unique_ptr<TLumoMDFe> Motor() {
    auto motor = std::make_unique<TLumoMDFe>();
    auto& c = motor->Configuracoes();
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    c.Geral().Salvar = false;
    c.Arquivos().Salvar = false;
    c.WebServices().Salvar = false;
    c.WebServices().SetUF("PR");
    c.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
    c.Arquivos().SetIniServicos(Ambiente().servicos.string());
    c.Certificados().SetArquivoPFX(Certificado("empresa.pfx").string());
    c.Certificados().SetSenha("senha123");
    c.Certificados().SetArquivoCA(Certificado("ca.crt").string());
    return motor;
}

void Consultar(TLumoMDFe& motor, benchmark::State& estado) {
    auto& status = *motor.WebServices().StatusServico;
    if (!status.Executar() || status.cStat() != 107) estado.SkipWithError("status sem 107");
}

// Pedidos e conexões que o servidor viu por chamada: confirma que cada chamada foi feita.
void Contar(benchmark::State& estado, int pedidos, int conexoes) {
    const auto n = static_cast<double>(estado.iterations());
    estado.counters["pedidos/chamada"] = (Ambiente().servidor.Pedidos() - pedidos) / n;
    estado.counters["conexoes/chamada"] = (Ambiente().servidor.Conexoes() - conexoes) / n;
}

void MesmoMotor(benchmark::State& estado) {
    auto motor = Motor();
    Consultar(*motor, estado);  // a primeira, fora da medida
    const int pedidos = Ambiente().servidor.Pedidos(), conexoes = Ambiente().servidor.Conexoes();
    for (auto _ : estado) Consultar(*motor, estado);
    Contar(estado, pedidos, conexoes);
}

void MotorNovo(benchmark::State& estado) {
    const int pedidos = Ambiente().servidor.Pedidos(), conexoes = Ambiente().servidor.Conexoes();
    for (auto _ : estado) Consultar(*Motor(), estado);
    Contar(estado, pedidos, conexoes);
}

BENCHMARK(MesmoMotor)->Name("StatusServico/MesmoMotor")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(MotorNovo)->Name("StatusServico/MotorNovo")->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(lumo::bench::PastaDosCertificados());
    return 0;
}
