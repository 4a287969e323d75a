#pragma once

// Manifestos de teste montados no modelo: um completo (todo grupo opcional
// preenchido) e um mínimo para cada modal.

#include "document/MDFe.h"

namespace lumo::teste {

inline constexpr const char* kCNPJEmitente = "12345678000195";
inline constexpr const char* kCPFValido = "52998224725";
inline constexpr int kCuritiba = 4106902;
inline constexpr int kSaoPaulo = 3550308;

// O dia dos manifestos de teste. O simulador os recebe nesse dia: as regras com data e a idade
// das chaves vinculadas não mudam com o relógio.
TDataHora DiaDosExemplos();

// Chave válida de outro documento (CT-e 57, NF-e 55, MDF-e 58) emitido pelo mesmo CNPJ.
std::string ChaveDeTeste(int modelo, int numero);

// Identificação, emitente, um município de carga e um de descarga, totais.
void PreencherBasico(TMDFe& mdfe, TModalMDFe modal);
void PreencherCompleto(TMDFe& mdfe, TModalMDFe modal);
void PreencherMinimo(TMDFe& mdfe, TModalMDFe modal);
// Pedido da NFF e provedor de assinatura (PAA), os do manifesto completo.
void PreencherGruposDFe(TinfSolicNFF& nff, TinfPAA& paa);

}  // namespace lumo::teste
