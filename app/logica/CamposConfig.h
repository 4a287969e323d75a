#pragma once

// Os controles do formulário de configurações, um por chave do arquivo: seção, chave,
// tipo, nome do controle, legenda, aba, itens das listas, padrão e dica. A mesma tabela
// guia a leitura, a gravação e o desenho do formulário.

#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

namespace lumo::app {

class TConfiguracoesApp;

enum class TTipoControle {
    Texto,
    Senha,   // mascarada; guardada protegida
    Logico,  // caixa de marcar; gravada "1"/"0", lida como inteiro
    Lista,   // gravada pelo índice (ou pelo texto, com PorTexto)
    Numero,  // caixa de número com faixa
    Memo     // várias linhas; gravada em hexadecimal dos bytes Windows-1252
};

struct TCampoConfig {
    const char* Secao;
    const char* Chave;
    TTipoControle Tipo;
    const char* Controle;
    const char* Rotulo;
    const char* Aba;
    const QStringList* Itens = nullptr;
    bool PorTexto = false;
    std::function<QVariant(const TConfiguracoesApp&)> Padrao;
    const char* Dica = nullptr;
    int Minimo = 0, Maximo = 0, Passo = 1;  // Numero
};

const std::vector<TCampoConfig>& CamposConfig();
// O campo do controle `controle`; lança quando não existe.
const TCampoConfig& CampoConfig(const std::string& controle);

// As listas de nomes das enumerações, na ordem declarada.
extern const QStringList kListaSSLLib, kListaCryptLib, kListaHttpLib, kListaXmlSignLib, kListaSSLType,
    kListaFormaEmissao, kListaVersaoDF, kListaUF, kListaAmbiente, kListaDAMDFE;

}  // namespace lumo::app
