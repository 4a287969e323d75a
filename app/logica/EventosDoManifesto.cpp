#include "app/logica/EventosDoManifesto.h"

#include <QStringList>
#include <filesystem>

#include "app/logica/GruposNoMDFe.h"
#include "app/logica/Numeros.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/Eventos.h"
#include "document/Municipios.h"
#include "engine/EnvEvento.h"
#include "engine/Manifestos.h"

namespace lumo::app {

namespace {

constexpr const char* kTitulo = "Evento do MDF-e";

std::string S(const QString& texto) {
    return texto.trimmed().toStdString();
}

std::string Municipio(const TTabelaMunicipios& catalogo, const QString& codigo) {
    const long long numero = InteiroOu(codigo, 0);
    const std::string nome = catalogo.PorCodigo(static_cast<int>(numero)).nome;
    if (nome.empty())
        throw ELumoDFeException("\"" + S(codigo) + "\" não é um código de município do IBGE (7 números).");
    return nome;
}

}  // namespace

void RegistrarEventoEnviado(banco::TDM1& dm, TLumoMDFe& motor) {
    const auto& evento = motor.EventoMDFe().Evento.Items(0);
    const auto& inf = evento.InfEvento;
    const auto& registro = evento.RetInfEvento;
    dm.EmTransacao([&] {
        dm.RegistrarEvento(inf.TipoEvento(), inf.nSeqEvento, registro.nProt, registro.dhRegEvento, inf.DescEvento(),
                           registro.NomeArquivo);
        // As NF-e incluídas passam a ser documentos do manifesto.
        for (const auto& doc : inf.detEvento.infDoc) {
            auto& nfe = dm.TbMDFENFE;
            nfe.Insert();
            nfe.FieldByName("IDMdfe").SetAsString(dm.TbMDFE.FieldByName("ID").AsString());
            nfe.FieldByName("ChaveNFE").SetAsString(doc.chNFe);
            nfe.FieldByName("CodMunDescarga").SetAsInteger(doc.cMunDescarga);
            nfe.FieldByName("MunDescarga").SetAsString(doc.xMunDescarga);
            nfe.Post();
        }
        if (inf.detEvento.infDoc.Count() > 0) dm.AtualizarTotais();
    });
}

std::optional<QString> TEventosDoManifesto::Perguntar(const QString& pergunta, const QString& inicial) {
    return FDialogos.PerguntarTexto(kTitulo, pergunta, inicial);
}

bool TEventosDoManifesto::Preparado() {
    auto& tb = FDM.TbMDFE;
    if (!tb.Active() || tb.FieldByName("Status").AsString() != kEmTransito) {
        FDialogos.Aviso("Só um MDF-e autorizado e em trânsito recebe este evento. Emita o manifesto antes.");
        return false;
    }
    const std::string local = tb.FieldByName("LocalXML").AsString();
    if (local.empty() || !std::filesystem::exists(local)) FDM.RestaurarXmlLocal();
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromFile(tb.FieldByName("LocalXML").AsString());
    return true;
}

void TEventosDoManifesto::Enviar(TkmrTpEvento tipo, const std::function<void(TInfEvento&)>& preencher) {
    FFluxos.Ocupar([&] {
        auto& motor = FComponentes.LumoMDFe();
        const TManifesto& item = motor.Manifestos().Items(0);
        const std::string chave = item.NumID(), codigo = TpEventoParaCodigo(tipo);
        const int sequencia = std::max(FDM.UltimaSequencia(codigo), motor.UltimaSequenciaRegistrada(chave, tipo)) + 1;
        TInfEvento& e = motor.NovoEvento(tipo, chave, item.MDFe().procMDFe.nProt);
        e.CNPJCPF = item.MDFe().emit.CNPJCPF;
        e.nSeqEvento = sequencia;
        preencher(e);
        motor.EnviarEvento(1);
        RegistrarEventoEnviado(FDM, motor);
        const auto& registro = motor.EventoMDFe().Evento.Items(0).RetInfEvento;
        FFluxos.Respostas.MemoResp = FFluxos.Respostas.memoRespWS =
            QString::fromStdString(motor.WebServices().EnvEvento->RetWS());
        FDialogos.Informacao(QString("%1 - %2\nProtocolo: %3\nArquivo: %4")
                                 .arg(registro.cStat)
                                 .arg(QString::fromStdString(registro.xMotivo), QString::fromStdString(registro.nProt),
                                      QString::fromStdString(registro.NomeArquivo)));
    });
}

void TEventosDoManifesto::IncluirCondutor() {
    if (!Preparado()) return;
    const auto nome = Perguntar("Nome do condutor incluído");
    if (!nome) return;
    const auto cpf = Perguntar("CPF do condutor incluído");
    if (!cpf) return;
    const std::string numero = LimparMascara(S(*cpf));
    if (!ValidarCPF(numero)) throw ELumoDFeException("CPF do condutor inválido: " + S(*cpf));
    if (S(*nome).size() < 2) throw ELumoDFeException("Informe o nome do condutor.");
    Enviar(TkmrTpEvento::teInclusaoCondutor, [&](TInfEvento& e) {
        e.detEvento.xNome = S(nome->toUpper());
        e.detEvento.CPF = numero;
    });
}

void TEventosDoManifesto::IncluirDFe() {
    if (!Preparado()) return;
    auto& tb = FDM.TbMDFE;
    const auto carregamento = Perguntar("Código IBGE do município de carregamento",
                                        QString::fromStdString(tb.FieldByName("CodMunCarreg").AsString()));
    if (!carregamento) return;
    const auto descarregamento = Perguntar("Código IBGE do município de descarregamento",
                                           QString::fromStdString(tb.FieldByName("CodMunDescarga").AsString()));
    if (!descarregamento) return;
    const auto chaves = Perguntar("Chaves das NF-e incluídas (separe por vírgula)");
    if (!chaves) return;
    const auto catalogo = TTabelaMunicipios::DoCatalogo();
    const std::string nomeCarrega = Municipio(catalogo, *carregamento);
    const std::string nomeDescarga = Municipio(catalogo, *descarregamento);
    std::vector<std::string> nfes;
    for (const QString& parte : chaves->split(',', Qt::SkipEmptyParts)) {
        const std::string chave = LimparChave(S(parte));
        if (const std::string motivo = MotivoChaveInvalida(chave, 55); !motivo.empty())
            throw ELumoDFeException("Chave de NF-e inválida (" + motivo + "): " + S(parte));
        nfes.push_back(chave);
    }
    if (nfes.empty()) throw ELumoDFeException("Informe ao menos uma chave de NF-e.");
    Enviar(TkmrTpEvento::teInclusaoDFe, [&](TInfEvento& e) {
        e.detEvento.cMunCarrega = static_cast<int>(InteiroOu(*carregamento, 0));
        e.detEvento.xMunCarrega = nomeCarrega;
        for (const auto& chave : nfes) {
            auto& doc = e.detEvento.infDoc.New();
            doc.cMunDescarga = static_cast<int>(InteiroOu(*descarregamento, 0));
            doc.xMunDescarga = nomeDescarga;
            doc.chNFe = chave;
        }
    });
}

void TEventosDoManifesto::PagamentoDaOperacao() {
    if (!Preparado()) return;
    TinfPagCollection pagamentos;
    PreencherPagamentos(FDM, pagamentos);
    if (pagamentos.Count() == 0)
        throw ELumoDFeException("Preencha a lista \"Pagamentos\" do manifesto antes de declarar o pagamento.");
    const auto viagens = Perguntar("Quantidade de viagens que este pagamento cobre", "1");
    if (!viagens) return;
    const auto viagem = Perguntar("Número desta viagem", "1");
    if (!viagem) return;
    const long long qtd = InteiroOu(*viagens, 0), nro = InteiroOu(*viagem, 0);
    if (qtd < 1 || qtd > 99999 || nro < 1 || nro > 99999)
        throw ELumoDFeException("Viagens e número da viagem são números de 1 a 99999.");
    Enviar(TkmrTpEvento::tePagamentoOperacao, [&](TInfEvento& e) {
        e.detEvento.infViagens = {static_cast<int>(qtd), static_cast<int>(nro)};
        e.detEvento.infPag = pagamentos;
    });
}

void TEventosDoManifesto::ConfirmarServico() {
    if (!Preparado()) return;
    if (!FDialogos.Confirmar("Confirmar a prestação do serviço de transporte deste MDF-e?")) return;
    Enviar(TkmrTpEvento::teConfirmaServMDFe, [](TInfEvento&) {});
}

void TEventosDoManifesto::AlterarPagamento() {
    if (!Preparado()) return;
    TinfPagCollection pagamentos;
    PreencherPagamentos(FDM, pagamentos);
    if (pagamentos.Count() != 1)
        throw ELumoDFeException("A alteração leva um pagamento: deixe só o pagamento novo na lista \"Pagamentos\".");
    Enviar(TkmrTpEvento::teAlteracaoPagtoServMDFe, [&](TInfEvento& e) { e.detEvento.infPag = pagamentos; });
}

std::string TEventosDoManifesto::CarregarEventoCorrente() {
    auto& eventos = FDM.TbEventos;
    if (!eventos.Active() || eventos.IsEmpty())
        throw ELumoDFeException("Escolha na lista \"Eventos\" o evento a imprimir ou enviar.");
    const std::string arquivo = eventos.FieldByName("Arquivo").AsString();
    if (!std::filesystem::exists(arquivo))
        throw ELumoDFeException("O arquivo do evento não está mais em " + arquivo +
                                ". Consulte o manifesto para obter os eventos de novo.");
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    const std::string local = FDM.TbMDFE.FieldByName("LocalXML").AsString();
    if (!local.empty() && std::filesystem::exists(local)) motor.Manifestos().LoadFromFile(local);
    motor.EventoMDFe().Evento.Clear();
    motor.EventoMDFe().LerXML(arquivo);
    return arquivo;
}

void TEventosDoManifesto::Imprimir() {
    CarregarEventoCorrente();
    FComponentes.LumoMDFe().ImprimirEvento();
}

void TEventosDoManifesto::EnviarPorEmail() {
    const auto destino = FDialogos.PerguntarTexto("Enviar Email", "Email de destino");
    if (!destino) return;
    FFluxos.Ocupar([&] {
        const std::string arquivo = CarregarEventoCorrente();
        FComponentes.LumoMail().From = S(FConfig.Texto("edtSmtpUser"));
        FComponentes.LumoMDFe().EnviarEmailEvento(S(*destino), S(FConfig.Texto("edtEmailAssunto")),
                                                  S(FConfig.Texto("mmEmailMsg")), {}, {arquivo}, {});
        FDialogos.Informacao("Evento enviado para " + destino->trimmed() + ".");
    });
}

}  // namespace lumo::app
