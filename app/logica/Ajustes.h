#pragma once

// Os ajustes do programa, com um só dono (a raiz da aplicação): cada um declarado uma vez,
// com a seção e a chave do arquivo de configurações, o tipo, o padrão e a faixa; os dois
// arquivos marcadores; e as leituras tipadas que os fluxos usam. O formulário de
// configurações é uma vista sobre eles; ninguém fora dele conhece os nomes dos controles.

#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/logica/DadosEmitente.h"
#include "document/TiposDFe.h"

namespace lumo::app {

inline constexpr const char* kMarcadorModoEnvio = "CHEnvio.txt";
inline constexpr const char* kMarcadorSemBordas = "BordasValores.tmo";

enum class TAjuste {
    SSLLib,
    CryptLib,
    HttpLib,
    XmlSignLib,
    CertificadoCaminho,
    CertificadoSenha,
    CertificadoNumSerie,
    ModuloPKCS11,
    AtualizarXML,
    ExibirErroSchema,
    FormatoAlerta,
    FormaEmissao,
    VersaoDF,
    RetirarAcentos,
    SalvarEnvioEResposta,
    PathSalvar,
    PathSchemas,
    UF,
    Ambiente,
    Visualizar,
    SalvarSOAP,
    AjustarAguardar,
    Aguardar,
    Tentativas,
    Intervalo,
    TimeOut,
    SSLType,
    ArquivoServicos,
    ArquivoCA,
    ProxyHost,
    ProxyPorta,
    ProxyUsuario,
    ProxySenha,
    SalvarEmPastas,
    PastaMensal,
    AdicionarLiteral,
    EmissaoPathMDFe,
    SalvarPathEvento,
    SepararPorCNPJ,
    SepararPorModelo,
    PathMDFe,
    PathEvento,
    EmitenteCNPJ,
    EmitenteIE,
    EmitenteRazao,
    EmitenteFantasia,
    EmitenteFone,
    EmitenteCEP,
    EmitenteLogradouro,
    EmitenteNumero,
    EmitenteComplemento,
    EmitenteBairro,
    EmitenteCodCidade,
    EmitenteCidade,
    EmitenteUF,
    SmtpHost,
    SmtpPorta,
    SmtpUsuario,
    SmtpSenha,
    EmailAssunto,
    EmailSSL,
    EmailMensagem,
    TipoDAMDFE,
    LogoMarca,
};

enum class TTipoAjuste {
    Texto,
    Senha,   // guardada protegida
    Logico,  // gravado "1"/"0", lido como inteiro
    Lista,   // gravada pelo índice (ou pelo texto, com PorTexto)
    Numero,  // inteiro numa faixa
    Memo     // várias linhas; gravada em hexadecimal dos bytes Windows-1252
};

class TAjustes;

struct TDeclaracaoAjuste {
    TAjuste Id;
    const char* Secao;
    const char* Chave;
    TTipoAjuste Tipo;
    std::function<QVariant(const TAjustes&)> Padrao;
    const QStringList* Itens = nullptr;  // Lista
    bool PorTexto = false;
    int Minimo = 0, Maximo = 0, Passo = 1;  // Numero
};

// Na ordem do formulário, uma por ajuste.
const std::vector<TDeclaracaoAjuste>& DeclaracoesDosAjustes();
const TDeclaracaoAjuste& Declaracao(TAjuste ajuste);

// As listas de nomes das enumerações, na ordem declarada.
extern const QStringList kListaSSLLib, kListaCryptLib, kListaHttpLib, kListaXmlSignLib, kListaSSLType,
    kListaFormaEmissao, kListaVersaoDF, kListaUF, kListaAmbiente, kListaDAMDFE;

// O remetente, o servidor e o texto dos e-mails que o programa manda.
struct TAjustesEmail {
    std::string Host, Porta, Usuario, Senha;
    bool SSL = false;
    std::string Assunto, Mensagem;
    std::string NomeRemetente;  // a razão social do emitente
};

class TAjustes {
  public:
    // `pasta`: onde ficam o arquivo de configurações e os marcadores (a do programa, ou a de
    // dados do usuário quando a do programa não aceita gravação). `arquivoChave`: a chave
    // das senhas protegidas deste usuário.
    TAjustes(const std::string& pastaDoPrograma, std::string pasta, std::string nomeDoPrograma,
             std::string arquivoChave);

    // Texto (Texto, Senha, Memo), marcado (Logico), índice (Lista, -1 sem seleção) ou número.
    const QVariant& Valor(TAjuste ajuste) const;
    void Definir(TAjuste ajuste, const QVariant& valor);
    QString Texto(TAjuste ajuste) const { return Valor(ajuste).toString(); }
    bool Marcado(TAjuste ajuste) const { return Valor(ajuste).toBool(); }
    int Indice(TAjuste ajuste) const { return Valor(ajuste).toInt(); }
    // O texto do item escolhido numa lista; vazio sem seleção.
    QString TextoDaLista(TAjuste ajuste) const;

    // Lê o arquivo (sem ele, os padrões) e os marcadores. Devolve as senhas que não se
    // pôde ler ("[Seção] Chave"): protegidas por outro usuário ou noutro computador, ficam vazias.
    QStringList Carregar();
    // Grava todos os ajustes; as outras seções e chaves do arquivo ficam como estão.
    void Salvar() const;

    bool ModoEnvio() const { return FModoEnvio; }
    bool SemBordas() const { return FSemBordas; }
    void MarcarModoEnvio(bool marcado);
    void MarcarSemBordas(bool marcado);

    TkmrTipoAmbiente Ambiente() const;
    TDadosEmitente Emitente() const;
    TAjustesEmail Email() const;

    const QString& PastaDoPrograma() const { return FPastaDoPrograma; }
    QString PastaDosSchemasPadrao() const;
    std::string ArquivoIni() const;
    // A pasta do arquivo de configurações e dos marcadores.
    const std::string& Pasta() const { return FPasta; }

  private:
    std::string Marcador(const char* nome) const;
    std::string Utf8(TAjuste ajuste) const;

    QString FPastaDoPrograma;
    std::string FPasta, FNomeDoPrograma, FArquivoChave;
    std::map<TAjuste, QVariant> FValores;
    bool FModoEnvio = false, FSemBordas = false;
};

}  // namespace lumo::app
