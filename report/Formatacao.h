#pragma once

// Máscaras e textos montados dos relatórios (sem Qt: testados sozinhos).

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

class TDataHora;
struct TMDFe;
struct TinfMunDescargaCollectionItem;

// 99999-999: menos de 5 dígitos completa à esquerda até 5, exatamente 5 completa à direita
// até 8, o resto completa à esquerda até 8.
std::string FormatarCEP(int cep);
// 99.999.999/9999-99 com mais de 11 dígitos, senão 999.999.999-99.
std::string FormatarCNPJCPF(std::string_view documento);
// "CNPJ: " com mais de 11 dígitos, senão "CPF: ".
std::string RotuloCNPJCPF(std::string_view documento);
// Máscara escolhida pelo número de dígitos, preenchida da direita; zeros à esquerda caem.
std::string FormatarFone(std::string_view fone);
// Nove dígitos em grupos de três: 000.001.234.
std::string FormatarNumeroNove(long long numero);
// Milhar "." e decimal ",": 12.500,5000 com quatro casas.
std::string FormatarMilhar(double valor, int casas);
// DD/MM/AAAA hh:nn:ss; vazio para a data zero.
std::string FormatarDataHora(const TDataHora& data);
// Grupos de quatro dígitos separados por um espaço.
std::string FormatarChave(std::string_view chave);
// "ABC-1234 - UF" (placa antiga) ou "ABC1D23 - UF" (Mercosul), em maiúsculas.
std::string FormatarPlaca(std::string_view placa, std::string_view uf);

// Linhas da relação de documentos de um município: duas colunas e um " " no fim.
// Os CT em papel levam o CNPJ/CPF do emitente do manifesto.
std::vector<std::string> LinhasDocumentos(const TinfMunDescargaCollectionItem& municipio,
                                          std::string_view cnpjEmitente);
// Observação: "&lt;BR&gt;" (e "<BR>"), em qualquer caixa, e ";" viram quebra de linha.
std::string TextoObservacao(std::string_view infCpl);

// Emitido em contingência e ainda não autorizado: vale pelo aviso no lugar do protocolo, e o
// fiscal não o acha na autoridade (a relação dos documentos vai impressa).
bool EmContingenciaSemProtocolo(const TMDFe& mdfe);

struct TLinhaProtocolo {
    std::string Texto;
    bool Contingencia = false;  // sem protocolo em contingência: painel preto
};
TLinhaProtocolo LinhaProtocolo(const TMDFe& mdfe, std::string_view protocolo);

struct TMarcas {
    std::string Primeira, Segunda;
};
TMarcas MarcasDAMDFe(const TMDFe& mdfe, bool cancelada, bool encerrado);

}  // namespace lumo
