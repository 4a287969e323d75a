/*
 * Sends events for a manifest in transit, and prints or e-mails events already registered. The
 * sending methods share one path: Preparado checks the status and loads the XML into the engine,
 * the user answers the questions, and Enviar numbers, sends and records the event. Printing and
 * e-mailing go through CarregarEventoCorrente instead, which reads the stored event file. Both
 * paths leave their data at index 0 of the engine's collections, so loading has to come first and
 * nothing may reload the engine in between.
 */
#include "app/logica/EventosDoManifesto.h"

#include <filesystem>

#include "app/logica/GruposNoMDFe.h"
#include "app/logica/Numeros.h"
#include "core/Excecoes.h"
#include "document/EventoMDFe.h"
#include "document/Eventos.h"
#include "engine/Manifestos.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

constexpr const char* kTitulo = "Evento do MDF-e";

std::string S(const QString& texto) {
    return texto.trimmed().toStdString();
}

}  // namespace

// Reads the event back from index 0 of the engine, with the reply already in RetInfEvento, so it
// must run after EnviarEvento and before the event list is cleared or replaced. TFluxos uses it
// too, for closing and cancelling.
void RegistrarEventoEnviado(banco::TDM1& dm, TLumoMDFe& motor) {
    const auto& evento = motor.EventoMDFe().Evento.Items(0);
    const auto& inf = evento.InfEvento;
    const auto& registro = evento.RetInfEvento;
    // The event row, the NF-e rows and the totals go in together: a failure halfway must not leave
    // an event listed without the documents it added.
    dm.EmTransacao([&] {
        dm.RegistrarEvento(inf.TipoEvento(), inf.nSeqEvento, registro.nProt, registro.dhRegEvento, inf.DescEvento(),
                           registro.NomeArquivo);
        // As NF-e incluídas passam a ser documentos do manifesto.
        for (const auto& doc : inf.detEvento.infDoc) {
            auto& nfe = dm.TbMDFENFE;
            nfe.Insert();
            nfe.FieldByName(coluna::IDMdfe).SetAsString(dm.TbMDFE.FieldByName(coluna::ID).AsString());
            nfe.FieldByName(coluna::ChaveNFE).SetAsString(doc.chNFe);
            nfe.FieldByName(coluna::CodMunDescarga).SetAsInteger(doc.cMunDescarga);
            nfe.FieldByName(coluna::MunDescarga).SetAsString(doc.xMunDescarga);
            nfe.Post();
        }
        // Events that carry no documents, such as a cancellation, leave the totals as they are.
        if (inf.detEvento.infDoc.Count() > 0) dm.AtualizarTotais();
    });
}

std::optional<QString> TEventosDoManifesto::Perguntar(const QString& pergunta, const QString& inicial) {
    return FDialogos.PerguntarTexto(kTitulo, pergunta, inicial);
}

bool TEventosDoManifesto::Preparado() {
    auto& tb = FDM.TbMDFE;
    // The comparison is with kEmTransito and not just with an empty status, so manifests in
    // contingency, closed or cancelled are refused as well.
    if (!tb.Active() || tb.FieldByName(coluna::Status).AsString() != kEmTransito) {
        FDialogos.Aviso("Só um MDF-e autorizado e em trânsito recebe este evento. Emita o manifesto antes.");
        return false;
    }
    const std::string local = tb.FieldByName(coluna::LocalXML).AsString();
    if (local.empty() || !std::filesystem::exists(local)) FDM.RestaurarXmlLocal();
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    // The path is read from the field again instead of reusing local, because local was found
    // empty or pointing to no file when the XML had to be restored.
    motor.Manifestos().LoadFromFile(tb.FieldByName(coluna::LocalXML).AsString());
    return true;
}

void TEventosDoManifesto::Enviar(TkmrTpEvento tipo, TDetEvento detalhe) {
    // Ocupar runs the lambda before returning, so capturing the parameters by reference is sound.
    // If another flow is busy the lambda is skipped and nothing is sent.
    FFluxos.Ocupar([&] {
        auto& motor = FComponentes.LumoMDFe();
        const TManifesto& item = motor.Manifestos().Items(0);
        const std::string chave = item.NumID(), codigo = TpEventoParaCodigo(tipo);
        // Either side may know events the other does not, so the higher number wins: with 2 in the
        // database and 3 in the engine the new event is 4, and with none on either side it is 1.
        const int sequencia = std::max(FDM.UltimaSequencia(codigo), motor.UltimaSequenciaRegistrada(chave, tipo)) + 1;
        TInfEvento& e = motor.NovoEvento(tipo, chave, item.MDFe().procMDFe.nProt);
        // The protocol goes into detalhe before the move below, since that assignment replaces the
        // whole detEvento of the new event.
        detalhe.nProt = item.MDFe().procMDFe.nProt;
        e.detEvento = std::move(detalhe);
        e.CNPJCPF = item.MDFe().emit.CNPJCPF;
        e.nSeqEvento = sequencia;
        const TResultadoEvento resultado = motor.EnviarEvento(1);
        // Recorded before the reply is shown, so the event is already in the database when the
        // dialog opens. If EnviarEvento throws, neither step happens.
        RegistrarEventoEnviado(FDM, motor);
        FFluxos.RespostaDoEvento(resultado);
    });
}

void TEventosDoManifesto::IncluirCondutor() {
    if (!Preparado()) return;
    const auto nome = Perguntar("Nome do condutor incluído");
    if (!nome) return;
    const auto cpf = Perguntar("CPF do condutor incluído");
    if (!cpf) return;
    Enviar(TkmrTpEvento::teInclusaoCondutor, InclusaoDeCondutor(S(nome->toUpper()), S(*cpf)));
}

void TEventosDoManifesto::IncluirDFe() {
    if (!Preparado()) return;
    auto& tb = FDM.TbMDFE;
    // The manifest's own cities are offered as initial answers and can be overwritten. Dismissing
    // any of the three questions gives up before anything is sent.
    const auto carregamento = Perguntar("Código IBGE do município de carregamento",
                                        QString::fromStdString(tb.FieldByName(coluna::CodMunCarreg).AsString()));
    if (!carregamento) return;
    const auto descarregamento = Perguntar("Código IBGE do município de descarregamento",
                                           QString::fromStdString(tb.FieldByName(coluna::CodMunDescarga).AsString()));
    if (!descarregamento) return;
    const auto chaves = Perguntar("Chaves das NF-e incluídas (separe por vírgula)");
    if (!chaves) return;
    Enviar(TkmrTpEvento::teInclusaoDFe, InclusaoDeDFe(S(*carregamento), S(*descarregamento), S(*chaves)));
}

void TEventosDoManifesto::PagamentoDaOperacao() {
    if (!Preparado()) return;
    TinfPagCollection pagamentos;
    PreencherPagamentos(FDM, pagamentos);
    // Checked before the questions, so the user does not answer them for a payment that cannot be
    // sent.
    if (pagamentos.Count() == 0)
        throw ELumoDFeException("Preencha a lista \"Pagamentos\" do manifesto antes de declarar o pagamento.");
    const auto viagens = Perguntar("Quantidade de viagens que este pagamento cobre", "1");
    if (!viagens) return;
    const auto viagem = Perguntar("Número desta viagem", "1");
    if (!viagem) return;
    // Text that is not a number becomes 0 and falls into the same range error as a typed 0. The
    // upper limit also makes the casts to int below lossless.
    const long long qtd = InteiroOu(*viagens, 0), nro = InteiroOu(*viagem, 0);
    if (qtd < 1 || qtd > 99999 || nro < 1 || nro > 99999)
        throw ELumoDFeException("Viagens e número da viagem são números de 1 a 99999.");
    TDetEvento pagamento;
    pagamento.infViagens = {static_cast<int>(qtd), static_cast<int>(nro)};
    pagamento.infPag = std::move(pagamentos);
    Enviar(TkmrTpEvento::tePagamentoOperacao, std::move(pagamento));
}

void TEventosDoManifesto::ConfirmarServico() {
    if (!Preparado()) return;
    if (!FDialogos.Confirmar("Confirmar a prestação do serviço de transporte deste MDF-e?")) return;
    // The detail starts empty; Enviar puts the manifest's protocol in it.
    Enviar(TkmrTpEvento::teConfirmaServMDFe, {});
}

void TEventosDoManifesto::AlterarPagamento() {
    if (!Preparado()) return;
    TinfPagCollection pagamentos;
    PreencherPagamentos(FDM, pagamentos);
    // Both an empty list and one with two or more payments are refused, because the event replaces
    // one payment with another.
    if (pagamentos.Count() != 1)
        throw ELumoDFeException("A alteração leva um pagamento: deixe só o pagamento novo na lista \"Pagamentos\".");
    TDetEvento alteracao;
    alteracao.infPag = std::move(pagamentos);
    Enviar(TkmrTpEvento::teAlteracaoPagtoServMDFe, std::move(alteracao));
}

std::string TEventosDoManifesto::CarregarEventoCorrente() {
    auto& eventos = FDM.TbEventos;
    if (!eventos.Active() || eventos.IsEmpty())
        throw ELumoDFeException("Escolha na lista \"Eventos\" o evento a imprimir ou enviar.");
    const std::string arquivo = eventos.FieldByName(coluna::Arquivo).AsString();
    if (!std::filesystem::exists(arquivo))
        throw ELumoDFeException("O arquivo do evento não está mais em " + arquivo +
                                ". Consulte o manifesto para obter os eventos de novo.");
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    const std::string local = FDM.TbMDFE.FieldByName(coluna::LocalXML).AsString();
    // The manifest is optional here: without its XML the engine is left with no manifest and the
    // event is still loaded from its own file.
    if (!local.empty() && std::filesystem::exists(local)) motor.Manifestos().LoadFromFile(local);
    // Cleared before reading, so that an event left from an earlier send does not remain in front
    // of the one chosen.
    motor.EventoMDFe().Evento.Clear();
    motor.EventoMDFe().LerXML(arquivo);
    return arquivo;
}

void TEventosDoManifesto::Imprimir() {
    CarregarEventoCorrente();
    FComponentes.LumoMDFe().ImprimirEvento();
}

void TEventosDoManifesto::EnviarPorEmail() {
    // Asked before Ocupar, so the flow is not marked busy while the user types, and giving up
    // leaves everything untouched.
    const auto destino = FDialogos.PerguntarTexto("Enviar Email", "Email de destino");
    if (!destino) return;
    FFluxos.Ocupar([&] {
        const std::string arquivo = CarregarEventoCorrente();
        const TAjustesEmail email = FAjustes.Email();
        FComponentes.LumoMail().From = email.Usuario;
        FComponentes.LumoMDFe().EnviarEmailEvento(S(*destino), email.Assunto, email.Mensagem, {}, {arquivo}, {});
        FDialogos.Informacao("Evento enviado para " + destino->trimmed() + ".");
    });
}

}  // namespace lumo::app
