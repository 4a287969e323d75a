#include "cli/Argumentos.h"

namespace lumo::cli {

std::string TArgumentos::Opcao(const std::string& nome, const std::string& padrao) const {
    const auto achado = Opcoes.find(nome);
    return achado == Opcoes.end() ? padrao : achado->second;
}

TArgumentos Analisar(const std::vector<std::string>& entrada, const std::set<std::string>& comValor,
                     const std::set<std::string>& marcas) {
    TArgumentos args;
    for (std::size_t i = 0; i < entrada.size(); ++i) {
        const std::string& a = entrada[i];
        if (a.size() < 2 || a[0] != '-') {
            args.Posicionais.push_back(a);
        } else if (comValor.contains(a)) {
            if (i + 1 == entrada.size()) throw EUsoInvalido("a opção " + a + " pede um valor");
            args.Opcoes[a] = entrada[++i];
        } else if (marcas.contains(a)) {
            args.Marcas.insert(a);
        } else {
            throw EUsoInvalido("opção desconhecida: " + a);
        }
    }
    return args;
}

}  // namespace lumo::cli
