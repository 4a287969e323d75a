#include "support/ServidorSmtp.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace lumo::teste {

ServidorSmtp::ServidorSmtp(const std::filesystem::path& pasta, const std::filesystem::path& certificado,
                           const std::filesystem::path& chave, bool recusarLogin, const std::string& usuario) {
    std::filesystem::create_directories(pasta);
    const std::filesystem::path saida = pasta / "servidor.txt";
    std::vector<std::string> args = {"python3",       MDFE_SCRIPT_SMTP,     "--pasta", pasta.string(),
                                     "--certificado", certificado.string(), "--chave", chave.string()};
    if (recusarLogin) args.emplace_back("--recusar-login");
    args.insert(args.end(), {"--usuario", usuario});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
        if (!std::freopen(saida.c_str(), "w", stdout)) _exit(126);
        execv("/usr/bin/python3", argv.data());
        _exit(127);
    }
    std::string rotulo;
    for (int i = 0; i < 100 && FPortaTls <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream(saida) >> rotulo >> FPortaTls >> FPortaStartTls >> FPortaSemTls;
    }
}

ServidorSmtp::~ServidorSmtp() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
}

}  // namespace lumo::teste
