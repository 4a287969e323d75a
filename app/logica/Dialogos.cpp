#include "app/logica/Dialogos.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumo::app {

QString FiltroQt(const QString& filtro) {
    const QStringList partes = filtro.split('|');
    QStringList saida;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        // Os padrões vão entre parênteses, que é de onde o Qt os lê; os da descrição saem.
        static const QRegularExpression padroesNaDescricao(R"(\s*\([^)]*\)\s*$)");
        QString descricao = partes[i];
        descricao.remove(padroesNaDescricao);
        const QString padroes = partes[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        saida << descricao.trimmed() + " (" + padroes.trimmed() + ")";
    }
    return saida.join(";;");
}

}  // namespace lumo::app
