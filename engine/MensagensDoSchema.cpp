/*
 * Turns libxml2 schema messages into Portuguese in two stages. A list is cut into lines and each
 * line into its code prefix and message; the message is then split into element, optional
 * attribute and remainder, and the remainder is tried against an ordered table that pairs a
 * pattern with a function wording the answer. Text that fits no pattern passes through unchanged,
 * so an unknown message is still shown in its own words. The tables and the main patterns are
 * built on first use and only read afterwards.
 */
#include "engine/MensagensDoSchema.h"

#include <map>
#include <regex>

namespace lumo {

namespace {

// Os rótulos dos formulários (o do veículo de tração, quando o campo se repete) para os
// campos que o usuário preenche; os outros são ditos pelo nome do elemento.
const std::map<std::string, std::string, std::less<>>& Rotulos() {
    static const std::map<std::string, std::string, std::less<>> rotulos = {
        {"placa", "Placa veículo"},
        {"RENAVAM", "Renavan Veículo"},
        {"tara", "Tara Veículo"},
        {"capKG", "Capacidade Veículo"},
        {"capM3", "Veiculo Cap. M3"},
        {"tpRod", "Veiculo Tração Tipo Rod."},
        {"tpCar", "Veiculo Tracao Tipo Carga"},
        {"CPF", "CPF"},
        {"CNPJ", "CNPJ"},
        {"IE", "Inscrição Estadual"},
        {"xNome", "Nome"},
        {"xFant", "Nome fantasia"},
        {"xLgr", "Endereço"},
        {"nro", "Número do endereço"},
        {"xBairro", "Bairro"},
        {"CEP", "CEP"},
        {"fone", "Telefone"},
        {"email", "E-mail"},
        {"UF", "UF"},
        {"UFIni", "UF Inicial"},
        {"UFFim", "UF Fim"},
        {"cMunCarrega", "Código do município de carregamento"},
        {"xMunCarrega", "Município de carregamento"},
        {"cMunDescarga", "Código do município de descarregamento"},
        {"xMunDescarga", "Mun. Final Descarga"},
        {"chCTe", "Chave do CT-e"},
        {"chNFe", "Chave da NF-e"},
        {"chMDFe", "Chave do MDF-e"},
        {"vCarga", "Valor Total"},
        {"qCarga", "Peso Total Carga"},
        {"cUnid", "Un Medida Carga"},
        {"infCpl", "Observacoes"},
        {"infAdFisco", "Informações Fisco"},
        {"xJust", "Justificativa"},
        {"RNTRC", "RNTRC"},
        {"CIOT", "CIOT"},
        {"xSeg", "Nome da seguradora"},
        {"nApol", "Número da apólice"},
        {"nAver", "Número da averbação"},
        {"xProd", "Produto predominante"},
        {"NCM", "NCM"},
        {"nMDF", "Número do MDF-e"},
        {"serie", "Série"},
        {"dhIniViagem", "Início da viagem"},
        {"nProt", "Protocolo"},
    };
    return rotulos;
}

// Keeps the element name beside the label so the text can be traced back to the XML: placa gives
// "Placa veículo (placa)", while an element outside the table, say xyz, gives "Campo xyz".
std::string Campo(const std::string& elemento) {
    const auto& rotulos = Rotulos();
    const auto achado = rotulos.find(elemento);
    return achado == rotulos.end() ? "Campo " + elemento : achado->second + " (" + elemento + ")";
}

// "( {ns}a, {ns}b )" → "a, b"
std::string Nomes(std::string lista) {
    static const std::regex espaco(R"(\{[^}]*\})");
    lista = std::regex_replace(lista, espaco, "");
    // With the namespaces gone the sample is "( a, b )"; dropping its first and last characters
    // leaves " a, b ", which the trim below turns into "a, b". The size test keeps size() - 2 from
    // wrapping around on a lone parenthesis.
    if (lista.size() >= 2 && lista.front() == '(') lista = lista.substr(1, lista.size() - 2);
    const auto inicio = lista.find_first_not_of(' '), fim = lista.find_last_not_of(' ');
    return inicio == std::string::npos ? lista : lista.substr(inicio, fim - inicio + 1);
}

// " (valor: 'x')" quando a mensagem traz o valor (versões antigas da libxml2).
std::string Valor(const std::ssub_match& valor) {
    return valor.matched ? " (valor: '" + valor.str() + "')" : std::string();
}

// dizer reads the capture groups of padrao by number, so a change to the parentheses of one must
// be matched in the other.
struct TForma {
    std::regex padrao;
    std::string (*dizer)(const std::smatch& m);
};

const std::vector<TForma>& Formas() {
    // Order matters because the first pattern found wins: the form with "Expected is" must stay
    // ahead of the bare "This element is not expected.", which is also found in the longer message
    // and would lose the list of expected names.
    static const std::vector<TForma> formas = {
        {std::regex(
             R"(\[facet 'minLength'\] The value(?: '(.*)')? has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.)"),
         [](const std::smatch& m) {
             // Group 1 is unmatched when the message omits the value, and Valor then adds nothing:
             // length '1' against minimum '2' gives "tem 1 caractere(s); o mínimo é 2."
             return "tem " + m[2].str() + " caractere(s); o mínimo é " + m[3].str() + Valor(m[1]) + ".";
         }},
        {std::regex(
             R"(\[facet 'maxLength'\] The value(?: '(.*)')? has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.)"),
         [](const std::smatch& m) { return "tem " + m[2].str() + " caracteres; o máximo é " + m[3].str() + "."; }},
        {std::regex(
             R"(\[facet 'length'\] The value(?: '(.*)')? has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.)"),
         [](const std::smatch& m) {
             return "tem " + m[2].str() + " caractere(s); deve ter exatamente " + m[3].str() + Valor(m[1]) + ".";
         }},
        {std::regex(R"(\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '.*'\.)"),
         [](const std::smatch& m) { return "o valor '" + m[1].str() + "' não está no formato esperado."; }},
        {std::regex(R"(\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() +
                    "' não é um dos aceitos: " + std::regex_replace(m[2].str(), std::regex("'"), "") + ".";
         }},
        {std::regex(R"('(.*)' is not a valid value of the (?:atomic|union|list) type '.*'\.)"),
         [](const std::smatch& m) { return "o valor '" + m[1].str() + "' não é válido para este campo."; }},
        {std::regex(R"(This element is not expected\. Expected is (?:one of )?(\(.*\))\.)"),
         [](const std::smatch& m) { return "não é esperado neste lugar; esperado: " + Nomes(m[1].str()) + "."; }},
        {std::regex(R"(This element is not expected\.)"),
         [](const std::smatch&) { return std::string("não é esperado neste lugar."); }},
        {std::regex(R"(Missing child element\(s\)\. Expected is (?:one of )?(\(.*\))\.)"),
         [](const std::smatch& m) { return "falta preencher: " + Nomes(m[1].str()) + "."; }},
        {std::regex(R"(\[facet '(?:minInclusive|minExclusive)'\] The value '(.*)' is less than .*'(.*)'\.)"),
         [](const std::smatch& m) { return "o valor '" + m[1].str() + "' é menor que o mínimo " + m[2].str() + "."; }},
        {std::regex(R"(\[facet '(?:maxInclusive|maxExclusive)'\] The value '(.*)' is greater than .*'(.*)'\.)"),
         [](const std::smatch& m) { return "o valor '" + m[1].str() + "' é maior que o máximo " + m[2].str() + "."; }},
        {std::regex(R"(\[facet 'totalDigits'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' tem mais de " + m[2].str() + " algarismos.";
         }},
        {std::regex(
             R"(\[facet 'fractionDigits'\] The value '(.*)' has more fractional digits than are allowed \('(\d+)'\)\.)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' tem mais de " + m[2].str() + " casas decimais.";
         }},
    };
    return formas;
}

}  // namespace

std::string TraduzirErroDeSchema(std::string_view mensagem) {
    static const std::regex elemento(R"(^Element '(?:\{[^}]*\})?([^']+)'(?:, attribute '([^']+)')?: (.*)$)");
    // std::smatch keeps iterators into the searched string, so the view is copied into a named
    // string that outlives partes; resto serves m in the same way.
    const std::string texto(mensagem);
    std::smatch partes;
    if (!std::regex_match(texto, partes, elemento)) return texto;
    // Labels apply to elements only; an attribute keeps its raw names, as in "Atributo versao de
    // infMDFe".
    const std::string campo =
        partes[2].matched ? "Atributo " + partes[2].str() + " de " + partes[1].str() : Campo(partes[1].str());
    const std::string resto = partes[3].str();
    for (const auto& forma : Formas()) {
        std::smatch m;
        if (std::regex_search(resto, m, forma.padrao)) return campo + ": " + forma.dizer(m);
    }
    return texto;
}

std::string TraduzirErrosDeSchema(std::string_view lista) {
    static const std::regex linhaComCodigo(R"(^(\s*(?:-->\s*)?\d+ - )(.*)$)");
    std::string resultado;
    std::size_t inicio = 0;
    // The <= gives the text after the last line break its own turn even when empty: "a\n" takes
    // two turns and the second adds nothing, so no extra break appears.
    while (inicio <= lista.size()) {
        std::size_t fim = lista.find('\n', inicio);
        if (fim == std::string_view::npos) fim = lista.size();
        std::string linha(lista.substr(inicio, fim - inicio));
        // The dot in the patterns does not match a carriage return, so a CRLF line would go
        // untranslated with it in place; it is put back together with the line break.
        const bool cr = !linha.empty() && linha.back() == '\r';
        if (cr) linha.pop_back();
        std::smatch m;
        // m points into linha, so the whole right side has to be built before linha is
        // overwritten.
        if (std::regex_match(linha, m, linhaComCodigo)) linha = m[1].str() + TraduzirErroDeSchema(m[2].str());
        resultado += linha;
        if (fim < lista.size()) resultado += cr ? "\r\n" : "\n";
        inicio = fim + 1;
    }
    return resultado;
}

}  // namespace lumo
