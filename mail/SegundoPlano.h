#pragma once

// Os envios de e-mail em segundo plano: um por vez no processo, os ganchos levados ao fio
// principal pelo despachante da aplicação, e todos os fios esperados antes do fim.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumo::mail {

class TEnviosEmSegundoPlano {
public:
    static TEnviosEmSegundoPlano& Instancia();
    ~TEnviosEmSegundoPlano();

    // O trabalho roda num fio próprio, com a trava única do processo.
    void Iniciar(std::function<void()> trabalho);
    void Aguardar();
    void DefinirDespachante(std::function<void(std::function<void()>)> despachante);
    // No fio principal, pelo despachante; sem despachante, aqui mesmo.
    void Despachar(std::function<void()> funcao);

private:
    TEnviosEmSegundoPlano() = default;
    std::mutex FUmPorVez, FFiosTrava, FDespachanteTrava;
    std::vector<std::thread> FFios;
    std::function<void(std::function<void()>)> FDespachante;
};

}  // namespace lumo::mail
