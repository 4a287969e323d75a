// sefaz-sim: simulador local do serviço de autorização do MDF-e, em HTTPS com
// certificado de cliente obrigatório. Encerra sozinho depois de --duracao segundos
// (ou com SIGINT/SIGTERM). Escreve "porta N" na saída quando está pronto.

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "ServidorTls.h"
#include "Simulador.h"

namespace {

// Shared between the signal handler and the wait loop in main. The handler can interrupt at any
// point, so it does nothing but set this flag. The process then ends by returning from main, which
// runs the destructors of the server and the simulator.
std::atomic<bool> gParar{false};

void Parar(int) {
    gParar = true;
}

constexpr const char* kUso =
    "uso: sefaz-sim --certificado servidor.crt --chave servidor.key --ac-clientes ac.crt\n"
    "                [--porta N] [--schemas PASTA] [--tmed S] [--duracao S]\n"
    "                [--modo normal|lento|500|redirecionar|derrubar] [--atraso MS] [--destino URL]\n"
    "                [--processamento N] [--lotes desativados|ativos] [--hoje AAAA-MM-DD]\n"
    "                [--paralisado S]\n";

// Looks up the exact, case-sensitive command-line name; "500" selects falha500. An unknown name
// throws, which main turns into a message and exit code 1.
lumo::sim::TModoSimulador Modo(const std::string& nome) {
    using enum lumo::sim::TModoSimulador;
    static const std::map<std::string, lumo::sim::TModoSimulador> kModos = {{"normal", normal},
                                                                            {"lento", lento},
                                                                            {"500", falha500},
                                                                            {"redirecionar", redirecionar},
                                                                            {"derrubar", derrubar}};
    const auto it = kModos.find(nome);
    if (it == kModos.end()) throw std::invalid_argument("modo desconhecido: " + nome);
    return it->second;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    // Arguments are read as name/value pairs. A repeated option keeps its last value, and an
    // unknown name is stored but never looked up.
    for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    const auto valor = [&](const std::string& nome, const std::string& padrao = "") {
        const auto it = args.find(nome);
        return it == args.end() ? padrao : it->second;
    };
    // argc includes the program name, so complete pairs make it odd: three required pairs give 7.
    // An even count means some option has no value.
    if (argc % 2 == 0 || valor("--certificado").empty() || valor("--chave").empty() || valor("--ac-clientes").empty()) {
        std::cerr << kUso;
        return 2;
    }
    try {
        lumo::sim::TOpcoesSimulador opcoes;
        opcoes.pastaSchemas = valor("--schemas");
        opcoes.tMed = std::stoi(valor("--tmed", "1"));
        opcoes.modo = Modo(valor("--modo", "normal"));
        opcoes.atrasoMs = std::stoi(valor("--atraso", "0"));
        opcoes.destino = valor("--destino");
        opcoes.emProcessamento = std::stoi(valor("--processamento", "0"));
        // Anything other than the exact word "ativos" leaves batches off, with no error.
        opcoes.lotesAtivos = valor("--lotes", "desativados") == "ativos";
        if (const std::string hoje = valor("--hoje"); !hoje.empty()) {
            opcoes.hoje = lumo::TDataHora::LerDataIso(hoje);
            if (!opcoes.hoje) throw std::invalid_argument("--hoje espera AAAA-MM-DD: " + hoje);
        }
        // Os primeiros S segundos: a autoridade paralisada (108 na situação, silêncio no resto).
        opcoes.paralisadoAte =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(valor("--paralisado", "0")));
        // Must be declared before the server: the handler below holds a reference to it, and
        // locals are destroyed in reverse order, so the server goes first.
        lumo::sim::TSimuladorSefaz simulador(opcoes);
        lumo::sim::TServidorTls servidor(
            valor("--certificado"), valor("--chave"), valor("--ac-clientes"),
            [&](const lumo::sim::TPedidoHttp& p) { return simulador.Atender(p); }, std::stoi(valor("--porta", "0")),
            lumo::sim::TConcorrencia::paralela);
        std::signal(SIGINT, Parar);
        std::signal(SIGTERM, Parar);
        // std::endl flushes, so a script reading through a pipe sees the port at once. With
        // --porta omitted, 0 is requested and this line tells the caller which port to use.
        std::cout << "porta " << servidor.Porta() << std::endl;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(valor("--duracao", "600")));
        // The flag is polled, so a signal may take about 100 ms to be noticed. With --duracao 0
        // the loop ends immediately.
        while (!gParar && std::chrono::steady_clock::now() < fim)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        std::cerr << "sefaz-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
