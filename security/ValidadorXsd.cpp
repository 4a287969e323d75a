/*
 * Validates XML text against an XSD file with libxml2, without building the whole tree.
 * ValidarContraSchema gets the compiled schema from a cache keyed by path, then streams the text
 * through a reader tied to a validation context. Schema errors and document errors land in the
 * same list through Colher, and ListarErros turns that list into text.
 */
#include "security/detalhe/ValidadorXsd.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/FormaXml.h"
#include "core/Texto.h"
#include "security/XmlSeguro.h"

namespace lumo::xml {

namespace {

namespace fs = std::filesystem;

using Leitor = TPosse<xmlTextReader, xmlFreeTextReader>;

// O schema compilado e a versão do arquivo de que veio.
struct TCompilado {
    fs::file_time_type alterado;
    std::uintmax_t tamanho = 0;
    std::shared_ptr<xmlSchema> schema;
};

// Called from libxml2's C code, which an exception must not cross; destino is the error vector
// registered with the context.
void Colher(void* destino, xmlError* erro) noexcept {
    try {
        if (erro)
            static_cast<std::vector<TErroXsd>*>(destino)->push_back(
                {erro->code, Aparar(erro->message ? erro->message : "")});
    } catch (...) {  // sem memória para guardar a mensagem: o resultado já é inválido
    }
}

std::shared_ptr<xmlSchema> Compilar(const std::string& arqSchema, std::vector<TErroXsd>& erros) {
    ContextoSchema contexto(xmlSchemaNewParserCtxt(arqSchema.c_str()));
    if (!contexto) return nullptr;
    xmlSchemaSetParserStructuredErrors(contexto.get(), Colher, &erros);
    xmlSchema* schema = xmlSchemaParse(contexto.get());
    return schema ? std::shared_ptr<xmlSchema>(schema, xmlSchemaFree) : nullptr;
}

// Um por processo; a libxml2 permite validar com o mesmo schema em vários fios.
std::shared_ptr<xmlSchema> SchemaDe(const std::string& arqSchema, std::vector<TErroXsd>& erros) {
    static std::mutex trava;
    static std::map<std::string, TCompilado> compilados;
    std::error_code falha;
    const auto alterado = fs::last_write_time(arqSchema, falha);
    const auto tamanho = fs::file_size(arqSchema, falha);
    // Held during compilation too, so threads asking for the same schema compile it once and the
    // others wait.
    std::lock_guard guarda(trava);
    // A hit needs the same date and size as when it was compiled, so an edited schema file is
    // picked up without a restart.
    if (const auto achado = compilados.find(arqSchema); !falha && achado != compilados.end() &&
                                                        achado->second.alterado == alterado &&
                                                        achado->second.tamanho == tamanho)
        return achado->second.schema;
    auto schema = Compilar(arqSchema, erros);
    // Date and size were read before parsing, so a file changed in between looks different on the
    // next call and is compiled again. Failures are not stored, which lets each call collect the
    // errors anew.
    if (schema && !falha) compilados[arqSchema] = {alterado, tamanho, schema};
    return schema;
}

// Passa o texto pelo validador nó a nó; o leitor descarta o que já passou.
TSituacaoXsd LerValidando(std::string_view texto, xmlSchemaValidCtxt* validacao) {
    ExigirFormaRazoavel(texto);
    // The last error is inspected after the loop, so one left by earlier work must not be mistaken
    // for this document's.
    LimparUltimoErro();
    std::string_view resto = texto;
    // resto is the read position that the callback receives, and it must outlive the reader.
    const Leitor leitor(xmlReaderForIO(EntregarAosPedacos, nullptr, &resto, nullptr, nullptr, kOpcoesDeLeitura));
    if (!leitor || xmlTextReaderSchemaValidateCtxt(leitor.get(), validacao, 0) != 0)
        return TSituacaoXsd::contextoDeValidacao;
    int lido;
    // 1 means a node was read, 0 the end of the text and -1 a failure; the work happens inside the
    // read, so the body is empty.
    while ((lido = xmlTextReaderRead(leitor.get())) == 1) {
    }
    const xmlError* erro = xmlGetLastError();
    // An unclosed tag stops the read with a parser-domain error and gives malFormado. A text read
    // to its end that breaks the schema gives invalido below.
    if (lido != 0 && erro && erro->domain != XML_FROM_SCHEMASV) return TSituacaoXsd::malFormado;
    return lido == 0 && xmlTextReaderIsValid(leitor.get()) == 1 ? TSituacaoXsd::valido : TSituacaoXsd::invalido;
}

}  // namespace

TResultadoXsd ValidarContraSchema(std::string_view texto, const std::string& arqSchema) {
    IniciarLibXml();
    TResultadoXsd resultado;
    const auto schema = SchemaDe(arqSchema, resultado.erros);
    if (!schema) {
        resultado.situacao = TSituacaoXsd::schemaIlegivel;
        return resultado;
    }
    // Declared after schema, so it is freed first; the reader that uses it is already gone when
    // LerValidando returns.
    ContextoValidacao validacao(xmlSchemaNewValidCtxt(schema.get()));
    if (!validacao) {
        resultado.situacao = TSituacaoXsd::contextoDeValidacao;
        return resultado;
    }
    xmlSchemaSetValidStructuredErrors(validacao.get(), Colher, &resultado.erros);
    resultado.situacao = LerValidando(texto, validacao.get());
    return resultado;
}

std::string ListarErros(const std::vector<TErroXsd>& erros, const std::string& prefixo) {
    std::string texto;
    // The line break goes before every item except the first: codes 5 and 7 with prefix "E" give
    // "E5 - a", a break, then "E7 - b".
    for (const auto& e : erros)
        texto += (texto.empty() ? "" : "\r\n") + prefixo + std::to_string(e.codigo) + " - " + e.mensagem;
    return texto;
}

}  // namespace lumo::xml
