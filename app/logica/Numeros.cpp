#include "app/logica/Numeros.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "core/Excecoes.h"
#include "store/Erros.h"

namespace lumo::app {

std::optional<double> LerNumero(const QString& texto) {
    static const QRegularExpression forma(R"(^([+-]?)(\d{1,3}(?:\.\d{3})+|\d+)(?:,(\d+))?$)");
    const auto achado = forma.match(texto.trimmed());
    if (!achado.hasMatch()) return std::nullopt;
    QString inteiro = achado.captured(2);
    inteiro.remove('.');
    const QString numero =
        achado.captured(1) + inteiro + (achado.captured(3).isEmpty() ? QString() : "." + achado.captured(3));
    bool ok = false;
    const double valor = numero.toDouble(&ok);
    if (!ok || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

long long InteiroOu(const QString& texto, long long padrao) {
    bool ok = false;
    const long long n = texto.trimmed().toLongLong(&ok);
    return ok ? n : padrao;
}

long long InteiroOuErro(const QString& texto) {
    bool ok = false;
    const long long n = texto.trimmed().toLongLong(&ok);
    if (!ok) throw ELumoDFeException("'" + texto.toStdString() + "' não é um valor inteiro válido");
    return n;
}

QString FormatarNumero(double valor) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QString texto = brasil.toString(valor, 'f', 4);
    while (texto.endsWith('0')) texto.chop(1);
    if (texto.endsWith(',')) texto.chop(1);
    return texto == "-0" ? QString("0") : texto;
}

QString TextoDoCampo(const banco::TCampo& campo) {
    if (campo.IsNull()) return {};
    if (campo.Numerico() && !campo.Inteiro()) return FormatarNumero(campo.AsFloat());
    return QString::fromStdString(campo.AsString());
}

void GravarTexto(banco::TCampo campo, const QString& texto) {
    if (!campo.Numerico() || campo.Inteiro() || texto.trimmed().isEmpty())
        return campo.SetAsString(texto.toStdString());
    const auto valor = LerNumero(texto);
    if (!valor)
        throw banco::EBancoDados("'" + texto.toStdString() + "' não é um valor válido para o campo " + campo.Nome() +
                                 " (use 1.234,56)");
    campo.SetAsFloat(*valor);
}

}  // namespace lumo::app
