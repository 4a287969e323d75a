#pragma once

// Chave de acesso de 44 caracteres dos documentos fiscais eletrônicos e os
// identificadores derivados dela. Com o CNPJ alfanumérico (NT 2025.001), as posições 7 a
// 18 (o CNPJ do emitente) podem ter letras maiúsculas; o resto são dígitos.

#include <string>
#include <string_view>

#include "core/DataHora.h"

namespace lumo {

inline constexpr int kModeloMDFe = 58;

// Os caracteres da chave num texto com máscara ou com o prefixo do identificador ("MDFe",
// "ID"): o que vem antes do primeiro dígito e tudo que não é dígito nem letra maiúscula sai.
std::string LimparChave(std::string_view texto);

// Monta os 44 caracteres. Cada campo numérico é completado com zeros à esquerda e,
// se tiver dígitos demais, cortado nos da esquerda; o CNPJ vai como é (com letras), o
// CPF completado com zeros até 14. Código numérico 0 ou -1 é
// sorteado (SortearCodigoNumerico); o código usado está nos dígitos 36 a 43.
std::string MontarChaveAcesso(int cUF, const TDataHora& dataEmissao, std::string_view CNPJCPF, int modelo, int serie,
                              int numero, int tipoEmissao, int codigoNumerico);

// Código numérico aceito: diferente do número e fora dos 20 valores recusados (oito
// dígitos repetidos ou em sequência crescente).
bool CodigoNumericoValido(int codigo, int numero);
// Código de 8 dígitos ao acaso, diferente do número do documento e dos códigos proibidos.
int SortearCodigoNumerico(int numero);

// Dígito verificador módulo 11 dos 43 primeiros caracteres, cada um valendo o código ASCII
// menos 48 (NT 2025.001, como o CNPJ alfanumérico); ok falso quando a entrada não tem a
// forma de uma chave (43 caracteres, letras só na parte do CNPJ).
int DigitoChaveAcesso(std::string_view digitos43, bool& ok);

// Valida a chave (limpa por LimparChave): forma, dígito, UF, mês e CNPJ/CPF do emitente
// conforme o modelo. Nunca lança.
bool ChaveAcessoValida(std::string_view chave);
// Por que a chave de um documento do `modelo` (57, 55, 58) não vale, como a autoridade
// devolve no motivo da rejeição ("DV inválido", "Modelo diferente de 57"...); vazio
// quando vale.
std::string MotivoChaveInvalida(std::string_view chave, int modelo);

// Partes da chave (limpa por LimparChave); 0 quando a parte não é numérica.
int ExtrairUFChaveAcesso(std::string_view chave);
int ExtrairAnoChaveAcesso(std::string_view chave);  // dois dígitos
int ExtrairMesChaveAcesso(std::string_view chave);
int ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);
int ExtrairCodigoChaveAcesso(std::string_view chave);
int ExtrairDigitoChaveAcesso(std::string_view chave);
// O CPF (11 dígitos) ou o CNPJ (14 caracteres) do emitente, pela regra do modelo.
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);

}  // namespace lumo
