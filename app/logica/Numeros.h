#pragma once

// Números como o escritório os digita e lê: milhar com "." e decimal com ",".

#include <QString>
#include <optional>
#include <string>

#include "store/Dataset.h"

namespace lumo::app {

// "1.234,56", "1234,56", "-0,5" e "12" valem; "12.5", "1.23,4" e "1,2,3" não (o ponto só
// separa grupos de três dígitos).
std::optional<double> LerNumero(const QString& texto);
// O inteiro do texto (brancos em volta aceitos); senão lança ELumoDFeException com
// "'abc' não é um valor inteiro válido", o erro de conversão que os fluxos mostram.
long long InteiroOuErro(const QString& texto);
// O inteiro do texto, ou `padrao` quando não é um.
long long InteiroOu(const QString& texto, long long padrao);

// Até quatro casas decimais, sem zeros sobrando: 1234.5 → "1.234,5".
QString FormatarNumero(double valor);

// Dinheiro sempre com duas casas: 1500.5 → "1.500,50".
QString FormatarMoeda(double valor);
// As colunas de valores em reais (do manifesto, dos documentos e dos grupos do rodoviário).
bool ColunaDeMoeda(const std::string& coluna);

// O texto de um campo como a tela mostra: colunas decimais à brasileira (dinheiro com duas
// casas), datas como "dd/mm/aaaa" (com a hora quando há); inteiras (códigos de município,
// quantidades) e textos como estão.
QString TextoDoCampo(const banco::TCampo& campo);
// Grava o texto digitado; numa coluna decimal, lido à brasileira. Texto que a coluna não
// aceita lança EBancoDados com o nome do campo.
void GravarTexto(banco::TCampo campo, const QString& texto);

}  // namespace lumo::app
