#pragma once

// Um manifesto lido de fora só tem o que a assinatura cobre e o que o leiaute põe ao lado
// dela: MDFe com infMDFe, infMDFeSupl e Signature; no processado (mdfeProc, ou procMDFe),
// esse MDFe e o protMDFe. Grupos postos em outro lugar — antes de MDFe, depois dele, dentro
// dele fora de infMDFe — não são o documento e o fazem recusado.

#include <string>
#include <string_view>

namespace lumo {

// O texto de onde o modelo é lido: infMDFe na forma canônica que a assinatura cobre
// (referências de caractere resolvidas, marcas escritas de uma só forma, comentários fora) e
// os grupos ao lado dele como o parser os leu. Lança ELumoMDFeException com o motivo quando o
// documento não se lê ou tem conteúdo fora do lugar.
std::string TextoDoManifestoParaLeitura(std::string_view xml);
// Só a conferência, que recusa o mesmo que a leitura acima, sem montar o texto.
void ConferirManifestoParaLeitura(std::string_view xml);

}  // namespace lumo
