#pragma once

// Os envios de e-mail em segundo plano de uma execução: um fio, uma fila, um envio por vez.
// O dono (a raiz da aplicação) a desfaz antes das janelas: o destrutor termina o que está na
// fila e espera o fio; os avisos que ainda chegariam às janelas são descartados.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lumo {

// Leva uma função ao fio principal da aplicação (a biblioteca não tem interface gráfica).
using TDespachante = std::function<void(std::function<void()>)>;

namespace mail {

class TFilaDeEnvios {
  public:
    // Sem despachante, os avisos rodam no próprio fio de envio.
    explicit TFilaDeEnvios(TDespachante despachante);
    ~TFilaDeEnvios();
    TFilaDeEnvios(const TFilaDeEnvios&) = delete;
    TFilaDeEnvios& operator=(const TFilaDeEnvios&) = delete;

    // O trabalho não lança: ele mesmo entrega os seus erros, por Avisar.
    void Enfileirar(std::function<void()> trabalho);
    // Leva `aviso` ao fio principal; nada, depois que a fila começou a ser desfeita.
    void Avisar(std::function<void()> aviso);
    // Espera a fila esvaziar e o trabalho em curso terminar.
    void Aguardar();

  private:
    void Trabalhar();

    const TDespachante FDespachante;
    // Conferido no fio principal na hora de cada aviso, que pode chegar depois do fim.
    const std::shared_ptr<std::atomic<bool>> FAberta = std::make_shared<std::atomic<bool>>(true);
    std::mutex FTrava;
    std::condition_variable FMudou;
    std::deque<std::function<void()>> FTrabalhos;
    bool FOcupado = false, FFim = false;
    std::thread FFio;  // por último: começa depois do resto existir
};

}  // namespace mail
}  // namespace lumo
