/*
 * Runs one HTTP send on its own thread and keeps either the response or the error text for the
 * caller to poll. FTrava makes sends take turns, while FEstado guards only the two result strings,
 * so polling does not wait for the network.
 */
#include "security/SendThread.h"

#include "core/Excecoes.h"

namespace lumo {

TDFeSendThread::TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> pedido, std::mutex& trava, TEnvioHttp envio)
    : FPedido(std::move(pedido)), FTrava(trava), FEnvio(std::move(envio)) {
    if (!FPedido || FEnvio.ConteudoXML.empty() || FEnvio.URL.empty())
        throw ELumoDFeException("TDFeSendThread, parâmetros inválidos");
    // Started last, when the arguments are checked and all members exist, since Executar uses them
    // at once.
    FThread = std::thread([this] { Executar(); });
}

TDFeSendThread::~TDFeSendThread() {
    Aguardar();
}

void TDFeSendThread::Aguardar() {
    if (FThread.joinable()) FThread.join();
}

void TDFeSendThread::Executar() {
    try {
        std::lock_guard<std::mutex> trava(FTrava);
        // Tested after getting the lock, so a send aborted while waiting its turn never starts.
        if (FAbortado) throw ELumoDFeException("Conexão foi abortada");
        std::string resposta = FPedido->Enviar(FEnvio.ConteudoXML, FEnvio.URL, FEnvio.SoapAction, FEnvio.MimeType,
                                               FEnvio.AuthorizationHeader, FEnvio.ValidateReturnCode);
        std::lock_guard<std::mutex> estado(FEstado);
        FResponse = std::move(resposta);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> estado(FEstado);
        FExceptMessage = e.what();
    }
    FTerminado = true;
}

bool TDFeSendThread::Concluido() const {
    // An abort counts as concluded even while the thread still runs; call Aguardar before reading
    // Pedido().
    if (FTerminado || FAbortado) return true;
    std::lock_guard<std::mutex> estado(FEstado);
    return !FResponse.empty() || !FExceptMessage.empty();
}

std::string TDFeSendThread::Response() const {
    std::lock_guard<std::mutex> estado(FEstado);
    return FResponse;
}

std::string TDFeSendThread::ExceptMessage() const {
    std::lock_guard<std::mutex> estado(FEstado);
    return FExceptMessage;
}

void TDFeSendThread::Abortar() {
    FAbortado = true;
    FPedido->Abortar();
}

}  // namespace lumo
