/*
 * Reads stored event files and splits them into drivers accepted for a manifest and files refused
 * with a reason. Each file is cut down to its signed event, the signature is checked, and the
 * event's data is compared with the authority's registration found in the full text. An exception
 * in one file becomes its refusal reason, so the remaining files are still read.
 */
#include "engine/CondutoresIncluidos.h"

#include <exception>

#include "core/Arquivo.h"
#include "core/MarcacaoXml.h"
#include "document/EventoMDFe.h"
#include "document/TiposMDFe.h"
#include "security/DFeSSL.h"

namespace lumo {

namespace {

// O eventoMDFe do arquivo, sozinho e com o seu espaço de nomes (o processado o declara no
// elemento de fora): é o que o emitente assinou.
std::string ParteEvento(std::string_view texto) {
    std::string parte(ElementoBruto(texto, "eventoMDFe"));
    if (parte.empty()) return parte;
    // The search stops at the end of the opening tag, so a namespace declared further inside does
    // not count as the event's own.
    const std::size_t abertura = parte.find('>');
    if (std::string_view(parte).substr(0, abertura).find("xmlns=") == std::string_view::npos)
        parte.insert(std::string_view("<eventoMDFe").size(), std::string(" xmlns=\"") + kNameSpaceMDFe + "\"");
    return parte;
}

// Exactly one infEvento is required, so the element whose signature is verified is also the one
// whose fields are read.
bool UmSoInfEvento(std::string_view parte) {
    const std::size_t primeiro = BuscarMarca(parte, "<infEvento");
    return primeiro != std::string_view::npos &&
           BuscarMarca(parte, "<infEvento", primeiro + 1) == std::string_view::npos;
}

// Vazio quando o arquivo traz uma inclusão de condutor válida da chave; senão, o motivo.
std::string Conferir(TDFeSSL& ssl, const std::string& chave, const std::string& arquivo,
                     TcondutorCollectionItem& lido) {
    const std::string texto = TextoDeLeitura(LerArquivoLimitado(arquivo));
    const std::string parte = ParteEvento(texto);
    if (parte.empty() || !UmSoInfEvento(parte)) return "não é um evento do MDF-e";
    std::string erro;
    if (!ssl.VerificarAssinatura(parte, erro, "infEvento")) return "assinatura não confere (" + erro + ")";
    TEventoMDFe assinado, processado;
    // Driver data comes from the signed part; the whole text is parsed apart because it carries
    // the registration.
    assinado.LerXMLFromString(parte);
    processado.LerXMLFromString(texto);
    const TInfEvento& inf = assinado.Evento.Items(0).InfEvento;
    const TRetInfEvento& registro = processado.Evento.Items(0).RetInfEvento;
    if (inf.tpEvento != TkmrTpEvento::teInclusaoCondutor || inf.chMDFe != chave)
        return "não é uma inclusão de condutor deste manifesto";
    // Status alone is not enough: key, event type and sequence number must all match the signed
    // event.
    if ((registro.cStat != 135 && registro.cStat != 136) || registro.chMDFe != chave ||
        registro.tpEvento != inf.tpEvento || registro.nSeqEvento != inf.nSeqEvento)
        return "sem o registro da autoridade";
    // Filled after every check has passed, so a refused file leaves it untouched.
    lido = {inf.detEvento.xNome, inf.detEvento.CPF};
    return {};
}

}  // namespace

TCondutoresIncluidos LerCondutoresIncluidos(TDFeSSL& ssl, const std::string& chave,
                                            const std::vector<std::string>& arquivos) {
    TCondutoresIncluidos resultado;
    for (const std::string& arquivo : arquivos) {
        TcondutorCollectionItem condutor;
        std::string motivo;
        try {
            motivo = Conferir(ssl, chave, arquivo, condutor);
        } catch (const std::exception& e) {
            motivo = e.what();
        }
        // Drivers keep the order of the files, and one found in two files is listed twice.
        if (motivo.empty())
            resultado.Condutores.push_back(std::move(condutor));
        else
            resultado.Recusados.push_back(arquivo + ": " + motivo);
    }
    return resultado;
}

}  // namespace lumo
