#include "report/Formatacao.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Documentos.h"
#include "core/Texto.h"
#include "document/MDFe.h"

namespace lumo {

namespace {

// Cada '*' da máscara recebe o próximo dígito a partir do fim; '*' sem dígito vira '0'.
std::string PreencherMascaraPelaDireita(std::string_view mascara, std::string_view digitos) {
    std::string saida(mascara);
    auto resto = digitos.size();
    for (auto i = saida.size(); i-- > 0;) {
        if (saida[i] != '*') continue;
        saida[i] = resto > 0 ? digitos[--resto] : '0';
    }
    return saida;
}

// Aplica uma máscara de '9' a dígitos do mesmo tamanho, da esquerda.
std::string AplicarMascara(std::string_view mascara, std::string_view digitos) {
    std::string saida;
    std::size_t j = 0;
    for (const char c : mascara) saida += (c == '9') ? (j < digitos.size() ? digitos[j++] : ' ') : c;
    return saida;
}

std::string SemZerosAEsquerda(std::string_view digitos) {
    const auto p = digitos.find_first_not_of('0');
    return p == std::string_view::npos ? std::string() : std::string(digitos.substr(p));
}

std::string CompletarDireita(std::string texto, std::size_t tamanho, char c = ' ') {
    if (texto.size() < tamanho) texto.append(tamanho - texto.size(), c);
    return texto;
}

std::string ProtocoloComData(const TProcMDFe& proc) {
    const auto data = FormatarDataHora(proc.dhRecbto);
    return data.empty() ? proc.nProt : proc.nProt + "   " + data;
}

}  // namespace

std::string FormatarCEP(int cep) {
    std::string d = SomenteNumeros(std::to_string(cep));
    if (d.size() < 5) d = PreencherEsquerda(d, 5);
    if (d.size() == 5) d = CompletarDireita(d, 8, '0');
    return AplicarMascara("99999-999", PreencherEsquerda(d, 8));
}

std::string FormatarCNPJCPF(std::string_view documento) {
    const auto d = SemMascara(Aparar(documento));
    if (d.empty()) return {};
    if (d.size() > 11 || !SaoDigitos(d)) return AplicarMascara("99.999.999/9999-99", PreencherEsquerda(d, 14));
    return AplicarMascara("999.999.999-99", PreencherEsquerda(d, 11));
}

std::string RotuloCNPJCPF(std::string_view documento) {
    const auto d = SemMascara(Aparar(documento));
    return d.size() > 11 || !SaoDigitos(d) ? "CNPJ: " : "CPF: ";
}

std::string FormatarFone(std::string_view fone) {
    const auto todos = SomenteNumeros(fone);
    const bool comecaComZero = !todos.empty() && todos[0] == '0';
    auto d = SemZerosAEsquerda(todos);
    if (d.empty()) return {};
    if (d.size() > 12) d = d.substr(0, 2) + SemZerosAEsquerda(d.substr(2));
    std::string_view mascara;
    switch (d.size()) {
        case 9:
            mascara = "*****-****";
            break;
        case 10:
            mascara = (comecaComZero && d.substr(1, 2) == "00") ? "****-***-****" : "(**)****-****";
            break;
        case 11:
            mascara = "(**)*****-****";
            break;
        case 12:
            mascara = "+**(**)****-****";
            break;
        default:
            mascara = d.size() < 9 ? "****-****" : "+**(**)*****-****";
    }
    return PreencherMascaraPelaDireita(mascara, d);
}

std::string FormatarNumeroNove(long long numero) {
    return AplicarMascara("999.999.999", PreencherEsquerda(std::to_string(numero), 9));
}

std::string FormatarMilhar(double valor, int casas) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", casas, std::fabs(valor));
    std::string texto(buffer);
    const auto ponto = texto.find('.');
    std::string inteira = texto.substr(0, ponto);
    const std::string fracao = ponto == std::string::npos ? "" : "," + texto.substr(ponto + 1);
    for (auto i = static_cast<long>(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, ".");
    const bool negativo = valor < 0 && std::stod(buffer) != 0;
    return (negativo ? "-" : "") + inteira + fracao;
}

std::string FormatarDataHora(const TDataHora& data) {
    return data.Vazia() ? std::string() : data.Formatar("dd/mm/yyyy hh:nn:ss");
}

std::string FormatarChave(std::string_view chave) {
    std::string saida;
    for (std::size_t i = 0; i < chave.size(); i += 4) {
        if (i > 0) saida += ' ';
        saida += chave.substr(i, 4);
    }
    return saida;
}

// A placa antiga (três letras e quatro números) leva o hífen; a do Mercosul (ABC1D23), não.
std::string FormatarPlaca(std::string_view placa, std::string_view uf) {
    const std::string p = MaiusculasAscii(Aparar(placa));
    const bool antiga =
        p.size() == 7 && std::all_of(p.begin() + 3, p.end(), [](char c) { return c >= '0' && c <= '9'; });
    return (antiga ? p.substr(0, 3) + "-" + p.substr(3) : p) + " - " + std::string(uf);
}

std::vector<std::string> LinhasDocumentos(const TinfMunDescargaCollectionItem& municipio,
                                          std::string_view cnpjEmitente) {
    std::vector<std::string> entradas;
    const auto tipo = [](const char* t) { return CompletarDireita(t, 14); };
    for (const auto& d : municipio.infCTe) entradas.push_back(tipo("CT-e") + FormatarChave(d.chCTe));
    for (const auto& d : municipio.infCT)
        entradas.push_back(tipo("CT") + FormatarCNPJCPF(cnpjEmitente) + " - " + std::to_string(d.serie) + "-" + d.nCT);
    for (const auto& d : municipio.infNFe) entradas.push_back(tipo("NF-e") + FormatarChave(d.chNFe));
    for (const auto& d : municipio.infNF)
        entradas.push_back(tipo("NF") + FormatarCNPJCPF(d.CNPJ) + " - " + std::to_string(d.serie) + "-" +
                           std::to_string(d.nNF));
    for (const auto& d : municipio.infMDFeTransp) entradas.push_back(tipo("MDF-e") + FormatarChave(d.chMDFe));

    std::vector<std::string> linhas;
    for (std::size_t i = 0; i < entradas.size(); i += 2)
        linhas.push_back(entradas[i] + "         " + (i + 1 < entradas.size() ? entradas[i + 1] : ""));
    linhas.emplace_back(" ");
    return linhas;
}

std::string TextoObservacao(std::string_view infCpl) {
    std::string saida;
    for (std::size_t i = 0; i < infCpl.size();) {
        bool quebra = false;
        for (const std::string_view marca : {"&lt;BR&gt;", "<BR>"}) {
            if (IgualSemCaixa(infCpl.substr(i, marca.size()), marca)) {
                saida += '\n';
                i += marca.size();
                quebra = true;
                break;
            }
        }
        if (quebra) continue;
        saida += infCpl[i] == ';' ? '\n' : infCpl[i];
        ++i;
    }
    return saida;
}

bool EmContingenciaSemProtocolo(const TMDFe& mdfe) {
    return mdfe.Ide.tpEmis != TkmrTipoEmissao::teNormal && mdfe.procMDFe.nProt.empty();
}

TLinhaProtocolo LinhaProtocolo(const TMDFe& mdfe, std::string_view protocolo) {
    const auto& proc = mdfe.procMDFe;
    if (EmContingenciaSemProtocolo(mdfe))
        return {"EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (" +
                    mdfe.Ide.dhEmi.Formatar("dd/mm/yyyy hh:nn") + ")",
                true};
    if (!protocolo.empty()) return {std::string(protocolo), false};
    // Recusado (611...) ou não enviado: não há autorização, nem data para mostrar.
    if (proc.nProt.empty()) return {};
    return {ProtocoloComData(proc), false};
}

TMarcas MarcasDAMDFe(const TMDFe& mdfe, bool cancelada, bool encerrado) {
    TMarcas marcas;
    const int cStat = mdfe.procMDFe.cStat;
    // O de contingência vale sem ter ido à autoridade: o aviso dele está no lugar do protocolo.
    if (cStat < 1 && !EmContingenciaSemProtocolo(mdfe))
        marcas.Primeira = "MDF-E NÃO ENVIADO PARA SEFAZ";
    else if (mdfe.Ide.tpAmb == TkmrTipoAmbiente::taHomologacao)
        marcas.Primeira = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    if (cStat == 101 || cancelada) marcas.Segunda = "MDF-e CANCELADO";
    if (cStat == 100 && encerrado) marcas.Segunda = "MDF-e ENCERRADO";
    if (cStat == 110) marcas.Segunda = "MDF-e DENEGADO";
    if (cStat != 100 && cStat != 101 && cStat != 110) marcas.Segunda = mdfe.procMDFe.xMotivo;
    return marcas;
}

}  // namespace lumo
