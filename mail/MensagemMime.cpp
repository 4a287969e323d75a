#include "mail/detalhe/MensagemMime.h"

#include <gmime/gmime.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/Posse.h"
#include "core/Texto.h"

namespace lumo::mail {

namespace {

template <class T>
using Posse = TPosse<T, g_object_unref>;

void IniciarGMime() {
    static std::once_flag uma;
    std::call_once(uma, [] { g_mime_init(); });
}

void Enderecos(GMimeMessage* m, GMimeAddressType tipo, const std::vector<std::string>& lista) {
    InternetAddressList* destino = g_mime_message_get_addresses(m, tipo);
    for (const auto& entrada : lista)
        if (InternetAddressList* lidos = internet_address_list_parse(nullptr, entrada.c_str())) {
            internet_address_list_append(destino, lidos);
            g_object_unref(lidos);
        }
}

Posse<GMimeTextPart> ParteDeTexto(const char* subtipo, const std::string& texto, const char* descricao,
                                  const std::string& charset) {
    Posse<GMimeTextPart> parte(g_mime_text_part_new_with_subtype(subtipo));
    g_mime_text_part_set_text(parte.get(), texto.c_str());
    g_mime_text_part_set_charset(parte.get(), charset.c_str());
    g_mime_part_set_content_description(GMIME_PART(parte.get()), descricao);
    g_mime_object_set_disposition(GMIME_OBJECT(parte.get()), "inline");
    g_mime_part_set_content_encoding(GMIME_PART(parte.get()), GMIME_CONTENT_ENCODING_BASE64);
    return parte;
}

Posse<GMimePart> ParteDeAnexo(const TAnexoMime& a) {
    const std::string tipo = TipoMime(a.Nome);
    const auto barra = tipo.find('/');
    Posse<GMimePart> parte(g_mime_part_new_with_type(tipo.substr(0, barra).c_str(), tipo.substr(barra + 1).c_str()));
    Posse<GMimeStream> fluxo(g_mime_stream_mem_new_with_buffer(a.Conteudo.data(), a.Conteudo.size()));
    Posse<GMimeDataWrapper> dados(g_mime_data_wrapper_new_with_stream(fluxo.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(parte.get(), dados.get());
    g_mime_part_set_content_description(parte.get(), a.Descricao.c_str());
    g_mime_object_set_disposition(GMIME_OBJECT(parte.get()), a.EmLinha ? "inline" : "attachment");
    g_mime_part_set_filename(parte.get(), a.Nome.c_str());
    if (!a.ContentId.empty()) g_mime_object_set_content_id(GMIME_OBJECT(parte.get()), a.ContentId.c_str());
    g_mime_part_set_content_encoding(parte.get(), GMIME_CONTENT_ENCODING_BASE64);
    return parte;
}

}  // namespace

std::string TipoMime(const std::string& nome) {
    static const std::map<std::string, std::string> kTipos = {
        {".pdf", "application/pdf"}, {".xml", "application/xml"}, {".txt", "text/plain"}, {".htm", "text/html"},
        {".html", "text/html"},      {".png", "image/png"},       {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".zip", "application/zip"}, {".csv", "text/csv"}};
    const std::string extensao = std::filesystem::path(nome).extension().string();
    for (const auto& [conhecida, tipo] : kTipos)
        if (IgualSemCaixa(conhecida, extensao)) return tipo;
    return "application/octet-stream";
}

std::string TMensagemMime::Codificar() const {
    IniciarGMime();
    Posse<GMimeMessage> m(g_mime_message_new(TRUE));
    Enderecos(m.get(), GMIME_ADDRESS_TYPE_FROM, {From});
    Enderecos(m.get(), GMIME_ADDRESS_TYPE_TO, To);
    Enderecos(m.get(), GMIME_ADDRESS_TYPE_CC, CC);
    Enderecos(m.get(), GMIME_ADDRESS_TYPE_REPLY_TO, ReplyTo);
    g_mime_message_set_subject(m.get(), Subject.c_str(), Charset.c_str());
    GDateTime* agora = g_date_time_new_now_local();
    g_mime_message_set_date(m.get(), agora);
    g_date_time_unref(agora);
    char* id = g_mime_utils_generate_message_id("lumomail");
    g_mime_message_set_message_id(m.get(), id);
    g_free(id);
    GMimeObject* raiz = GMIME_OBJECT(m.get());
    for (const auto& [nome, valor] : CabecalhosExtras)
        g_mime_object_append_header(raiz, nome.c_str(), valor.c_str(), Charset.c_str());
    static const char* kPrioridades[] = {nullptr, "5 (Lowest)", "3 (Normal)", "1 (Highest)"};
    if (Prioridade > 0 && Prioridade < 4)
        g_mime_object_append_header(raiz, "X-Priority", kPrioridades[Prioridade], nullptr);
    g_mime_object_append_header(raiz, "X-Mailer", "Synapse - LumoMail", nullptr);

    const bool alternativa = !Html.empty() && !TextoAlternativo.empty();
    Posse<GMimeMultipart> topo(g_mime_multipart_new_with_subtype(alternativa ? "alternative" : "mixed"));
    GMimeMultipart* destino = topo.get();
    if (!TextoAlternativo.empty())
        g_mime_multipart_add(topo.get(),
                             GMIME_OBJECT(ParteDeTexto("plain", TextoAlternativo, "Message text", Charset).get()));
    Posse<GMimeMultipart> relacionada;
    if (alternativa) {
        relacionada.reset(g_mime_multipart_new_with_subtype("related"));
        g_mime_multipart_add(topo.get(), GMIME_OBJECT(relacionada.get()));
        destino = relacionada.get();
    }
    if (!Html.empty())
        g_mime_multipart_add(destino, GMIME_OBJECT(ParteDeTexto("html", Html, "HTML text", Charset).get()));
    for (const auto& anexo : Anexos) g_mime_multipart_add(destino, GMIME_OBJECT(ParteDeAnexo(anexo).get()));
    g_mime_message_set_mime_part(m.get(), GMIME_OBJECT(topo.get()));

    GMimeFormatOptions* opcoes = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(opcoes, GMIME_NEWLINE_FORMAT_DOS);
    char* texto = g_mime_object_to_string(raiz, opcoes);
    std::string resultado = texto ? texto : "";
    g_free(texto);
    g_mime_format_options_free(opcoes);
    return resultado;
}

}  // namespace lumo::mail
