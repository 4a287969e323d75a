#include "app/logica/Numeros.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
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

QString FormatarMoeda(double valor) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(valor, 'f', 2);
}

bool ColunaDeMoeda(const std::string& coluna) {
    static const QStringList kMoeda{"valortotal", "valorcte", "valornfe",        "vcontrato", "vadiant",
                                    "vcomp",      "vparcela", "vcontratoglobal", "vvaleped",  "totalgeral"};
    return kMoeda.contains(QString::fromStdString(coluna).toLower());
}

namespace {

// Datas guardadas como texto ISO (o SQLite não tem tipo de data): "2026-12-17T03:00:00.000".
std::optional<QDateTime> DataIso(const QString& texto) {
    static const QRegularExpression forma(R"(^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?$)");
    if (!forma.match(texto).hasMatch()) return std::nullopt;
    QDateTime data = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!data.isValid()) data = QDateTime(QDate::fromString(texto.left(10), Qt::ISODate), QTime(0, 0));
    if (!data.isValid()) return std::nullopt;
    return data;
}

}  // namespace

QString TextoDoCampo(const banco::TCampo& campo) {
    if (campo.IsNull()) return {};
    if (campo.Numerico() && !campo.Inteiro())
        return ColunaDeMoeda(campo.Nome()) ? FormatarMoeda(campo.AsFloat()) : FormatarNumero(campo.AsFloat());
    const QString texto = QString::fromStdString(campo.AsString());
    if (const auto data = DataIso(texto))
        return data->time() == QTime(0, 0) ? data->toString("dd/MM/yyyy") : data->toString("dd/MM/yyyy HH:mm");
    return texto;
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
