#pragma once

// Chave de acesso de 44 dígitos dos documentos fiscais eletrônicos e os
// identificadores derivados dela.

#include <string>
#include <string_view>

#include "core/DataHora.h"

namespace lumo {

inline constexpr int kModeloMDFe = 58;

// Monta os 44 dígitos. Cada campo numérico é completado com zeros à esquerda e,
// se tiver dígitos demais, cortado nos da esquerda. Código numérico 0 ou -1 é
// sorteado (SortearCodigoNumerico); o código usado está nos dígitos 36 a 43.
std::string MontarChaveAcesso(int cUF, const TDataHora& dataEmissao, std::string_view CNPJCPF,
                              int modelo, int serie, int numero, int tipoEmissao,
                              int codigoNumerico);

// Código numérico aceito: diferente do número e fora dos 20 valores recusados (oito
// dígitos repetidos ou em sequência crescente).
bool CodigoNumericoValido(int codigo, int numero);
// Código de 8 dígitos ao acaso, diferente do número do documento e dos códigos proibidos.
int SortearCodigoNumerico(int numero);

// Dígito verificador módulo 11 dos 43 primeiros dígitos; ok falso quando a entrada
// não tem exatamente 43 dígitos.
int DigitoChaveAcesso(std::string_view digitos43, bool& ok);

// Valida os dígitos (demais caracteres são ignorados): tamanho, dígito, UF, mês e
// CNPJ/CPF do emitente conforme o modelo. Nunca lança.
bool ChaveAcessoValida(std::string_view chave);

// Partes da chave (não dígitos removidos antes); 0 quando a parte não é numérica.
int ExtrairUFChaveAcesso(std::string_view chave);
int ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);
int ExtrairCodigoChaveAcesso(std::string_view chave);
int ExtrairDigitoChaveAcesso(std::string_view chave);
// O CPF (11 dígitos) ou o CNPJ (14) do emitente, pela regra do modelo.
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);

}  // namespace lumo
