// A emissão em contingência quando a autoridade não responde, e a transmissão depois: o
// manifesto assinado em contingência vai à autoridade como foi impresso, dentro do prazo.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/logica/Fluxos.h"
#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "engine/Contingencia.h"
#include "engine/Manifestos.h"
#include "store/Colunas.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

QString Horas(double horas) {
    const long long inteiras = std::llround(std::abs(horas));
    return QString::number(inteiras) + (inteiras == 1 ? " hora" : " horas");
}

// "faltam 20 horas (até 24/12/2026 10:00)" ou, vencido, desde quando.
QString Prazo(const TPendenteDaContingencia& p) {
    const TDataHora limite = p.Emissao.SomarMilissegundos(std::int64_t{kHorasParaTransmitir} * 3'600'000);
    const QString ate = Q(limite.Formatar("dd/mm/yyyy hh:nn"));
    if (p.HorasRestantes < 0) return "o prazo de 168 horas venceu em " + ate;
    return "faltam " + Horas(p.HorasRestantes) + " (até " + ate + ")";
}

QString Lista(const QString& titulo, const QStringList& linhas) {
    return linhas.isEmpty() ? QString() : titulo + "\n" + linhas.join("\n") + "\n\n";
}

}  // namespace

bool TFluxos::AutoridadeFora() const {
    const int cStat = FRespostaDoEnvio.cStat;
    return FRespostaDoEnvio.SemResposta || cStat == 108 || cStat == 109;
}

// O que houve com a autoridade, em palavras de escritório (o detalhe técnico fica no log).
QString TFluxos::AutoridadeForaPorque() const {
    const TRespostaDaAutoridade& envio = FRespostaDoEnvio;
    if (envio.cStat == 108 || envio.cStat == 109)
        return "o serviço está paralisado (" + QString::number(envio.cStat) + " - " + Q(envio.xMotivo) + ")";
    return "a autoridade não respondeu (conexão recusada, encerrada ou sem resposta no prazo)";
}

bool TFluxos::OferecerContingencia(const std::exception& erro, const std::string& numero, const std::string& arquivo) {
    if (!AutoridadeFora()) return false;
    Log(Q(erro.what()));
    const QString pergunta =
        "O MDF-e " + Q(numero) + " não foi autorizado: " + AutoridadeForaPorque() +
        ".\n\nEmitir em contingência? O manifesto é assinado como emitido em contingência e o DAMDFE sai impresso "
        "com o aviso, para o caminhão viajar. Ele precisa ser transmitido e autorizado em até 168 horas: o "
        "programa tenta ao abrir e quando a autoridade voltar a responder, e \"Transmitir pendentes\" na "
        "pesquisa tenta na hora.\n\nNão: o manifesto fica como está, sem número gasto, para emitir mais tarde.";
    if (!FDialogos.PerguntarSimNao(pergunta)) return false;

    auto& motor = FComponentes.LumoMDFe();
    auto& item = motor.Manifestos().Items(0);
    // Outra forma de emissão é outra chave: o manifesto é assinado e validado de novo.
    item.MDFe().Ide.tpEmis = TkmrTipoEmissao::teContingencia;
    motor.Manifestos().Assinar();
    motor.Manifestos().Validar();
    motor.Manifestos().GravarXML(arquivo);
    FDM.RegistrarEmissao(numero, kEmContingencia, arquivo, LerArquivoLimitado(arquivo));
    Log("MDF-e " + Q(numero) + " emitido em contingência, chave " + Q(item.NumID()) + ".");
    Avisar();
    const TPendenteDaContingencia pendente{numero, item.NumID(), item.MDFe().Ide.dhEmi, kHorasParaTransmitir};
    FDialogos.Informacao("MDF-e " + Q(numero) + " emitido em contingência.\nChave: " + Q(item.NumID()) +
                         "\nO DAMDFE sai com o aviso de contingência. Transmita-o: " + Prazo(pendente) + ".");
    Imprimir("O MDF-e foi emitido em contingência e registrado, mas o DAMDFE não foi impresso: ");
    motor.Manifestos().Clear();
    return true;
}

// O texto guardado no banco é o assinado: vai sem mudar um byte (a assinatura vigente não é
// refeita), e o processado fica no arquivo e no banco.
void TFluxos::Transmitir(const banco::TManifestoGravado& manifesto) {
    if (!SaoDigitos(manifesto.NumMDFE))
        throw ELumoDFeException("Número do MDF-e inválido no banco: " + manifesto.NumMDFE);
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromString(manifesto.NotaCompleta);
    const TResultadoEnvio r = EnviarComRecuperacao("1", true);
    Respostas.MemoResp = Respostas.memoRespWS = Q(r.Resposta.Xml);
    const auto& item = motor.Manifestos().Items(0);
    if (!item.Confirmado())
        throw ELumoDFeException("a autoridade não autorizou: " + std::to_string(r.Resposta.cStat) + " - " +
                                r.Resposta.xMotivo);
    const std::string arquivo = manifesto.LocalXML.empty()
                                    ? (std::filesystem::path(FPasta) / (manifesto.NumMDFE + "-mdfe.xml")).string()
                                    : manifesto.LocalXML;
    motor.Manifestos().GravarXML(arquivo);
    FDM.MudarSituacao(manifesto, kEmTransito, arquivo, LerArquivoLimitado(arquivo));
    AnotarResultado(r);
    Log("MDF-e " + Q(manifesto.NumMDFE) + " em contingência autorizado, protocolo " + Q(item.MDFe().procMDFe.nProt) +
        ".");
}

void TFluxos::TransmitirPendentes(bool dizerQuandoNaoHa) {
    Ocupar([&] { TransmitirOsPendentes(dizerQuandoNaoHa); });
}

void TFluxos::TransmitirOsPendentes(bool dizerQuandoNaoHa) {
    const auto manifestos = FDM.ManifestosNaSituacao(kEmContingencia);
    if (manifestos.empty()) {
        if (dizerQuandoNaoHa) FDialogos.Informacao("Nenhum MDF-e em contingência aguardando transmissão.");
        return;
    }
    QStringList autorizados, recusados;
    for (const auto& m : manifestos) {
        try {
            Transmitir(m);
            autorizados << "MDF-e " + Q(m.NumMDFE) + ": autorizado, protocolo " +
                               Q(FComponentes.LumoMDFe().Manifestos().Items(0).MDFe().procMDFe.nProt);
        } catch (const std::exception& e) {
            Log(Q(e.what()));
            // Sem resposta para um, não há para os outros: cada tentativa esperaria o prazo.
            const bool fora = AutoridadeFora();
            recusados << "MDF-e " + Q(m.NumMDFE) + ": " + (fora ? AutoridadeForaPorque() : Q(e.what()));
            if (fora) break;
        }
    }
    FComponentes.LumoMDFe().Manifestos().Clear();
    Avisar();

    QStringList esperando, urgentes;
    for (const auto& p : PendentesDeTransmissao()) {
        esperando << "MDF-e " + Q(p.Numero) + ", emitido em " + Q(p.Emissao.Formatar("dd/mm/yyyy hh:nn")) + ": " +
                         Prazo(p);
        if (p.HorasRestantes < kHorasDeAviso) urgentes << Q(p.Numero);
    }
    QString texto = Lista("Transmitidos e autorizados:", autorizados) + Lista("Não transmitidos:", recusados) +
                    Lista("Aguardando transmissão (prazo de 168 horas desde a emissão):", esperando);
    if (urgentes.isEmpty()) {
        FDialogos.Informacao(texto.trimmed());
        return;
    }
    texto += "ATENÇÃO: menos de 24 horas para transmitir o(s) MDF-e " + urgentes.join(", ") +
             ". Tente \"Transmitir pendentes\" de novo; se a autoridade seguir sem responder, procure a SEFAZ.";
    FDialogos.Aviso(texto);
}

std::vector<TPendenteDaContingencia> TFluxos::PendentesDeTransmissao() {
    auto& motor = FComponentes.LumoMDFe();
    std::vector<TPendenteDaContingencia> pendentes;
    for (const auto& m : FDM.ManifestosNaSituacao(kEmContingencia)) {
        motor.Manifestos().Clear();
        try {
            motor.Manifestos().LoadFromString(m.NotaCompleta, false);
        } catch (const std::exception&) {
            continue;  // o texto guardado que não se lê aparece na transmissão, com o motivo
        }
        const auto& item = motor.Manifestos().Items(0);
        pendentes.push_back(
            {m.NumMDFE, item.NumID(), item.MDFe().Ide.dhEmi, HorasParaTransmitir(item.MDFe(), motor.Agora())});
    }
    motor.Manifestos().Clear();
    std::sort(pendentes.begin(), pendentes.end(),
              [](const auto& a, const auto& b) { return a.HorasRestantes < b.HorasRestantes; });
    return pendentes;
}

void TFluxos::ExigirAutorizado(const char* acao) {
    if (FDM.TbMDFE.FieldByName(coluna::Status).AsString() != kEmContingencia) return;
    throw ELumoDFeException("O MDF-e " + FDM.TbMDFE.FieldByName(coluna::NumMDFE).AsString() +
                            " foi emitido em contingência e ainda não foi autorizado: só pode ser " + acao +
                            " depois de transmitido e autorizado. Use \"Emitir\" no manifesto ou \"Transmitir "
                            "pendentes\" na pesquisa.");
}

}  // namespace lumo::app
