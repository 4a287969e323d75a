#include "document/Municipios.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "core/Texto.h"
#include "document/UF.h"

namespace lumo {

namespace {

std::string ChaveNome(std::string_view nome, std::string_view UF) {
    std::string bytes = Utf8ParaWin1252(Aparar(nome));
    for (char& c : bytes) c = SemAcentoWin1252(c);
    return std::string(UF) + "|" + MaiusculasAscii(bytes);
}

// Municípios cujo dígito verificador não segue a regra; o prefixo só vale com o código exato.
constexpr std::array<int, 9> kCodigosEspeciais = {2201919, 2202251, 2201988, 2611533, 3117836,
                                                  3152131, 4305871, 5203939, 5203962};

}  // namespace

TTabelaMunicipios TTabelaMunicipios::Carregar(const std::string& pasta) {
    return Ler((pasta.empty() ? std::string() : (pasta.back() == '/' ? pasta : pasta + "/")) + kArquivoMunicipios);
}

TTabelaMunicipios TTabelaMunicipios::DoCatalogo() {
    return Ler(PastaDeDados(kCatalogoMunicipios));
}

// "código;nome" ou o catálogo "código<TAB>nome<TAB>UF"; o que não começa por um código é
// cabeçalho ou comentário.
TTabelaMunicipios TTabelaMunicipios::Ler(const std::string& caminho) {
    std::ifstream arquivo(caminho);
    if (!arquivo) throw ELumoDFeException("Arquivo de municípios não encontrado: " + caminho);
    TTabelaMunicipios tabela;
    std::string linha;
    while (std::getline(arquivo, linha)) {
        linha = Aparar(linha);
        const auto separador = linha.find_first_of(";\t");
        if (linha.empty() || linha[0] == '#' || separador == std::string::npos) continue;
        const std::string codigo = Aparar(linha.substr(0, separador));
        if (codigo.size() != 7 || !SaoDigitos(codigo)) continue;
        const std::string resto = linha.substr(separador + 1);
        TMunicipio m{std::stoi(codigo), Aparar(resto.substr(0, resto.find('\t'))),
                     CUFParaUF(std::stoi(codigo.substr(0, 2)))};
        tabela.FPorNome.emplace(ChaveNome(m.nome, m.UF), m.codigo);
        tabela.FPorCodigo.emplace(m.codigo, std::move(m));
    }
    return tabela;
}

int TTabelaMunicipios::CodigoPorNome(std::string_view nome, std::string_view UF) const {
    const auto it = FPorNome.find(ChaveNome(nome, UF));
    return it == FPorNome.end() ? 0 : it->second;
}

TMunicipio TTabelaMunicipios::PorCodigo(int codigo) const {
    const auto it = FPorCodigo.find(codigo);
    return it == FPorCodigo.end() ? TMunicipio{} : it->second;
}

bool CodigoMunicipioValido(int codigo) {
    if (codigo == 9999999) return true;
    const std::string digitos = std::to_string(codigo);
    if (digitos.size() != 7) return false;
    const int prefixo = codigo / 10;
    if (std::any_of(kCodigosEspeciais.begin(), kCodigosEspeciais.end(),
                    [&](int especial) { return especial / 10 == prefixo; }))
        return std::find(kCodigosEspeciais.begin(), kCodigosEspeciais.end(), codigo) != kCodigosEspeciais.end();
    if (!CUFValido(std::stoi(digitos.substr(0, 2))) || digitos.substr(2, 4) == "0000") return false;
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        const int produto = (digitos[i] - '0') * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int resto = soma % 10;
    return digitos[6] - '0' == (resto == 0 ? 0 : 10 - resto);
}

}  // namespace lumo
