#pragma once

// O trabalho do formulário de configurações sem janela: a vista dos ajustes pelos nomes
// dos controles, a aplicação deles ao motor, ao e-mail e ao DAMDFE, as listas de
// bibliotecas e os seletores. O formulário só desenha os controles da tabela e encaminha
// os cliques.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>

#include "app/logica/Ajustes.h"
#include "app/logica/CamposConfig.h"
#include "app/logica/Componentes.h"
#include "app/logica/Dialogos.h"

namespace lumo::app {

// O que falta configurar antes de emitir: a aba a abrir e o que dizer ao usuário.
struct TPendenciaDeConfiguracao {
    QString Aba;
    QString Mensagem;
};

class TConfiguracoesApp {
  public:
    TConfiguracoesApp(TComponentes& componentes, IDialogos& dialogos, TAjustes& ajustes);

    // A partida: valores de projeto dos componentes e CarregarIni.
    void FormCreate();
    // Lê os ajustes do arquivo e os aplica; avisa das senhas que não se pôde ler.
    void CarregarIni();
    void SalvarIni();
    void AplicarConfigMotor();
    void AplicarConfigEmail();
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

    // O ajuste de cada controle: texto (Texto, Senha, Memo), marcado (Logico), índice
    // (Lista, -1 sem seleção) e número (Numero).
    QVariant Valor(const std::string& controle) const;
    void Definir(const std::string& controle, const QVariant& valor);
    QString Texto(const std::string& controle) const { return Valor(controle).toString(); }
    bool Marcado(const std::string& controle) const { return Valor(controle).toBool(); }
    int Indice(const std::string& controle) const { return Valor(controle).toInt(); }
    // O texto do item escolhido numa lista; vazio sem seleção.
    QString TextoDaLista(const std::string& controle) const;
    bool SSLTypeHabilitado() const { return FSSLTypeHabilitado; }
    bool ModoEnvioMarcado() const { return FAjustes.ModoEnvio(); }
    bool SemBordasMarcado() const { return FAjustes.SemBordas(); }
    TAjustes& Ajustes() { return FAjustes; }

    // Sem certificado ou sem emitente não se emite: o que falta, na ordem das abas.
    std::optional<TPendenciaDeConfiguracao> PendenciaParaEmitir() const;
    // Chamado quando o estado muda por dentro (leitura, aplicação, listas): o formulário redesenha.
    std::function<void()> AoMudar;

  private:
    void ValoresDeProjeto();
    void Avisar();
    // Uma lista de bibliotecas no motor, sem trazer as outras de volta (-1: nada).
    void AplicarBiblioteca(TAjuste lista, int indice);
    void SincronizarCombosBibliotecas();
    void Escolhido(TAjuste ajuste, const std::optional<QString>& valor);

    TComponentes& FComponentes;
    IDialogos& FDialogos;
    TAjustes& FAjustes;
    bool FSSLTypeHabilitado = false;
};

}  // namespace lumo::app
