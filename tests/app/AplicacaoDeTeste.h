#pragma once

// A aplicação sobre um banco SQLite numa pasta temporária, com as caixas de diálogo
// roteirizadas: cada caixa fica registrada e as perguntas tiram a resposta de uma fila.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Dialogos.h"

namespace lumo::app::teste {

class TDialogosRoteiro : public IDialogos {
public:
    struct TCaixa {
        std::string Tipo;
        QString Texto;
    };
    void Erro(const QString& texto) override { Caixas.push_back({"erro", texto}); }
    void Aviso(const QString& texto) override { Caixas.push_back({"aviso", texto}); }
    void Informacao(const QString& texto) override { Caixas.push_back({"informação", texto}); }
    void Mensagem(const QString& texto) override { Caixas.push_back({"mensagem", texto}); }
    bool Confirmar(const QString& texto, bool aviso) override {
        Caixas.push_back({aviso ? "confirmação de aviso" : "confirmação", texto});
        return ProximaResposta().has_value();
    }
    std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta) override {
        Caixas.push_back({"entrada " + titulo.toStdString(), pergunta});
        return ProximaResposta();
    }
    // Resposta da próxima pergunta: um texto (OK) ou nada (Cancelar). Sem resposta, cancela.
    void Responder(std::optional<QString> resposta) {
        Respostas.push_back({resposta.has_value(), resposta.value_or(QString())});
    }

    std::vector<TCaixa> Caixas;

private:
    struct TResposta {
        bool Ok;
        QString Texto;
    };
    std::optional<QString> ProximaResposta() {
        if (Respostas.empty()) return std::nullopt;
        const TResposta r = Respostas.front();
        Respostas.pop_front();
        if (!r.Ok) return std::nullopt;
        return r.Texto;
    }
    std::deque<TResposta> Respostas;
};

// Digita o texto no controle, uma tecla por caractere (acentos incluídos), pelo caminho
// normal dos eventos: os filtros da aplicação veem cada tecla.
inline void Digitar(QWidget* controle, const QString& texto) {
    for (const QChar c : texto) {
        const int tecla = c.unicode() < 128 && c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0;
        QKeyEvent pressao(QEvent::KeyPress, tecla, Qt::NoModifier, c);
        QApplication::sendEvent(controle, &pressao);
        QKeyEvent soltura(QEvent::KeyRelease, tecla, Qt::NoModifier, c);
        QApplication::sendEvent(controle, &soltura);
    }
}

// Pasta do programa própria do teste, apagada no fim.
class PastaDoTeste {
public:
    PastaDoTeste() {
        const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        FCaminho = std::filesystem::temp_directory_path() /
                   ("mdfe-app-" + std::to_string(::getpid()) + "-" + teste->test_suite_name() + "-" + teste->name());
        std::filesystem::remove_all(FCaminho);
        std::filesystem::create_directories(FCaminho);
    }
    ~PastaDoTeste() { std::filesystem::remove_all(FCaminho); }
    PastaDoTeste(const PastaDoTeste&) = delete;
    PastaDoTeste& operator=(const PastaDoTeste&) = delete;
    std::string Caminho() const { return FCaminho.string(); }

private:
    std::filesystem::path FCaminho;
};

}  // namespace lumo::app::teste
