#pragma once

// O trabalho do formulário de configurações sem janela: o estado de cada controle, o
// arquivo de configurações (o nome do executável com ".ini"), os dois arquivos marcadores,
// a aplicação ao motor, ao e-mail e ao DAMDFE, as listas de bibliotecas e os seletores.
// O formulário só desenha os controles da tabela e encaminha os cliques.

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/logica/CamposConfig.h"
#include "app/logica/Componentes.h"
#include "app/logica/Dialogos.h"
#include "app/logica/MenuPrincipal.h"

namespace lumo::app {

inline constexpr const char* kMarcadorModoEnvio = "CHEnvio.txt";
inline constexpr const char* kMarcadorSemBordas = "BordasValores.tmo";

// O que falta configurar antes de emitir: a aba a abrir e o que dizer ao usuário.
struct TPendenciaDeConfiguracao {
    QString Aba;
    QString Mensagem;
};

class TConfiguracoesApp {
  public:
    // `pasta`: onde ficam o arquivo de configurações e os marcadores (a do programa, ou a de
    // dados do usuário quando a do programa não aceita gravação). `arquivoChave`: a chave
    // das senhas protegidas deste usuário.
    TConfiguracoesApp(TComponentes& componentes, IDialogos& dialogos, std::string pastaDoPrograma, std::string pasta,
                      std::string nomeDoPrograma, std::string arquivoChave);

    // A partida: valores de projeto dos componentes, marcadores, listas e CarregarIni.
    void FormCreate();
    void CarregarIni();
    void SalvarIni();
    void AplicarConfigMotor();
    void AplicarConfigEmail();
    void SincronizarCombosBibliotecas();
    // "Salvar Configurações": grava e lê de volta.
    void SalvarConfiguracoes();

    // Escolha numa das quatro listas de bibliotecas ("cbSSLLib", ...) ou na de SSLType.
    void EscolherBiblioteca(const std::string& lista, int indice);
    // Falso para um item de uma lista de bibliotecas que não funciona neste sistema.
    static bool ItemDisponivel(const std::string& lista, int indice);
    // Vazio quando as bibliotecas escolhidas funcionam aqui; senão, quais não e o que escolher.
    std::string BibliotecasQueNaoFuncionam() const;
    void EscolherSSLType(int indice);
    void MarcarModoEnvio(bool marcado);
    void MarcarSemBordas(bool marcado);
    void EscolherCertificado();
    void EscolherCertificadoDaLoja();
    void EscolherLogo();
    // "edtPathLogs", "edtPathMDFe" ou "edtPathEvento".
    void EscolherPasta(const std::string& controle);

    // O estado dos controles: texto (Texto, Senha, Memo), marcado (Logico), índice (Lista,
    // -1 sem seleção) e número (Numero).
    QVariant Valor(const std::string& controle) const;
    void Definir(const std::string& controle, const QVariant& valor);
    QString Texto(const std::string& controle) const { return Valor(controle).toString(); }
    bool Marcado(const std::string& controle) const { return Valor(controle).toBool(); }
    int Indice(const std::string& controle) const { return Valor(controle).toInt(); }
    // O texto do item escolhido numa lista; vazio sem seleção.
    QString TextoDaLista(const std::string& controle) const;
    bool SSLTypeHabilitado() const { return FSSLTypeHabilitado; }
    bool ModoEnvioMarcado() const { return FModoEnvio; }
    bool SemBordasMarcado() const { return FSemBordas; }

    TEmitenteConfig Emitente() const;
    // Sem certificado ou sem emitente não se emite: o que falta, na ordem das abas.
    std::optional<TPendenciaDeConfiguracao> PendenciaParaEmitir() const;
    // Índice do tipo de rodado (o rótulo escondido "LBTipo").
    QString LBTipo = "1";

    const QString& PastaDoPrograma() const { return FPastaDoPrograma; }
    QString PastaDosSchemasPadrao() const;
    std::string ArquivoIni() const;
    // Chamado quando o estado muda por dentro (leitura, aplicação, listas): o formulário redesenha.
    std::function<void()> AoMudar;

  private:
    void ValoresDeProjeto();
    void LerCampo(const TCampoConfig& campo, const class TIniTexto& ini);
    void GravarCampo(const TCampoConfig& campo, class TIniTexto& ini) const;
    void Avisar();
    // Uma lista de bibliotecas no motor, sem trazer as outras de volta (-1: nada).
    void AplicarBiblioteca(const std::string& lista, int indice);
    std::string Marcador(const char* nome) const;

    TComponentes& FComponentes;
    IDialogos& FDialogos;
    QString FPastaDoPrograma;
    std::string FPasta, FNomeDoPrograma, FArquivoChave;
    std::map<std::string, QVariant> FValores;
    bool FSSLTypeHabilitado = false;
    bool FModoEnvio = false, FSemBordas = false;
};

}  // namespace lumo::app
