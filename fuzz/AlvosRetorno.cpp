// Alvos das respostas do Fisco: extração do envelope SOAP e leitores de retorno.

#include <string>

#include "document/RetEventoMDFe.h"
#include "document/RetornosMDFe.h"
#include "engine/RespostaSoap.h"
#include "fuzz/Alvos.h"
#include "fuzz/Recusa.h"

namespace lumo::fuzz {

namespace {

template <class Retorno>
void LerComLeitor(std::string_view texto) {
    Retorno retorno;
    retorno.Leitor.SetArquivo(std::string(texto));
    Recusar([&] {
        if constexpr (requires { retorno.LerXML(); })
            retorno.LerXML();
        else
            retorno.LerXml();
    });
}

}  // namespace

// Primeiro byte: qual leitor; o resto é o retorno.
void Retornos(std::string_view entrada) {
    if (entrada.empty()) return;
    const std::string_view texto = entrada.substr(1);
    switch (static_cast<unsigned char>(entrada[0]) % 6) {
        case 0: {
            TRetConsStatServ status;
            status.XmlRetorno = std::string(texto);
            Recusar([&] { status.LerXml(); });
            break;
        }
        case 1:
            LerComLeitor<TretEnvMDFe>(texto);
            break;
        case 2:
            LerComLeitor<TRetConsReciDFe>(texto);
            break;
        case 3:
            LerComLeitor<TRetConsSitMDFe>(texto);
            break;
        case 4:
            LerComLeitor<TRetConsMDFeNaoEnc>(texto);
            break;
        default:
            LerComLeitor<TRetEventoMDFe>(texto);
            break;
    }
}

void RespostaSoap(std::string_view entrada) {
    const std::string texto(entrada);
    for (const char* elemento : {"mdfeResultMsg", "retConsSitMDFe", "Body"})
        Recusar([&] { DecodificarEntidades(ExtrairConteudoTag(texto, elemento)); });
    Recusar([&] { DecodificarEntidades(texto); });
}

}  // namespace lumo::fuzz
