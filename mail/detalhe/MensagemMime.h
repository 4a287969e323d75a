#pragma once

// A mensagem MIME do componente de e-mail, montada pela GMime: mixed, ou alternative
// com related quando há HTML e texto, partes de texto e anexos em Base64.

#include <string>
#include <utility>
#include <vector>

namespace lumo::mail {

struct TAnexoMime {
    std::string Nome;  // nome do arquivo, sem pasta
    std::string Descricao;
    std::string Conteudo;
    bool EmLinha = true;    // disposição inline; senão attachment
    std::string ContentId;  // vazio: sem Content-ID
};

struct TMensagemMime {
    std::string From, Subject, Charset = "utf-8";
    std::vector<std::string> To, CC, ReplyTo;
    std::vector<std::pair<std::string, std::string>> CabecalhosExtras;
    int Prioridade = 2;  // 0 desconhecida, 1 baixa, 2 normal, 3 alta
    std::string TextoAlternativo, Html;
    std::vector<TAnexoMime> Anexos;

    // O texto da mensagem, com CR LF.
    std::string Codificar() const;
};

// Tipo MIME pela extensão do nome ("application/octet-stream" quando desconhecida).
std::string TipoMime(const std::string& nome);

}  // namespace lumo::mail
