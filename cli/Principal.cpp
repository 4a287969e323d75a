#include "cli/Principal.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "cli/Explicacao.h"
#include "core/Excecoes.h"
#include "core/Texto.h"

namespace lumo::cli {

namespace {

void AjudaGeral(const std::vector<TVerbo>& verbos, std::ostream& saida) {
    saida << "Uso: mdfe VERBO [argumentos]\n       mdfe --version\n\nVerbos:\n";
    for (const auto& v : verbos) saida << "  mdfe " << v.Uso << "\n";
    saida << "\n\"mdfe VERBO --help\" descreve cada verbo.\n"
             "Saída: 0 sucesso, 1 documento reprovado, 2 erro, 3 gerado com alertas, 64 uso incorreto.\n";
}

void AjudaDoVerbo(const TVerbo& v, std::ostream& saida) {
    saida << "Uso: mdfe " << v.Uso << "\n\n" << v.Descricao << "\n";
}

const TVerbo* Achar(const std::vector<TVerbo>& verbos, const std::string& nome) {
    for (const auto& v : verbos)
        if (v.Nome == nome) return &v;
    return nullptr;
}

// "--a|--b": basta uma delas.
bool UmaPresente(const TArgumentos& args, const std::string& opcoes) {
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t fim = opcoes.find('|', inicio);
        if (args.Tem(opcoes.substr(inicio, fim - inicio))) return true;
        if (fim == std::string::npos) return false;
        inicio = fim + 1;
    }
}

std::string Alternativas(std::string opcoes) {
    for (auto i = opcoes.find('|'); i != std::string::npos; i = opcoes.find('|', i)) opcoes.replace(i, 1, " ou ");
    return opcoes;
}

bool NumeroDeArquivosCerto(const TVerbo& verbo, const TArgumentos& args) {
    return verbo.EmLote ? args.Posicionais.size() >= 1 : args.Posicionais.size() == verbo.Posicionais;
}

// Do melhor ao pior: sucesso, com alertas, reprovado, erro.
int Gravidade(int codigo) {
    switch (codigo) {
        case kOk:
            return 0;
        case kComAlertas:
            return 1;
        case kReprovado:
            return 2;
        default:
            return 3;
    }
}

int ExecutarUm(const TVerbo& verbo, const TArgumentos& args) {
    std::ostringstream erros;
    int codigo;
    try {
        codigo = verbo.Executar(args, std::cout, erros);
    } catch (const lumo::EDocumentoRecusado& e) {
        erros << e.what() << "\n";
        codigo = kReprovado;
    } catch (const std::exception& e) {
        erros << e.what() << "\n";
        codigo = kErro;
    }
    if (const std::string texto = erros.str(); !texto.empty()) std::cerr << Explicar(lumo::Aparar(texto)) << "\n";
    return codigo;
}

// Um arquivo de cada vez, cada resultado sob o nome do seu arquivo; com -o, a saída de cada
// um vai para a pasta com o nome dele. Sai com o pior resultado.
int ExecutarEmLote(const TVerbo& verbo, const TArgumentos& args) {
    namespace fs = std::filesystem;
    const bool renomear = args.Tem("-o") && !verbo.SaidaEmPasta;
    if (args.Tem("-o")) {
        if (!fs::is_directory(args.Opcao("-o")))
            throw EUsoInvalido("com vários arquivos, -o é uma pasta que já existe: " + args.Opcao("-o"));
        // Dois arquivos de mesmo nome gravariam a mesma saída, e um se perderia.
        std::set<std::string> nomes;
        for (const std::string& arquivo : renomear ? args.Posicionais : std::vector<std::string>{})
            if (!nomes.insert(fs::path(arquivo).stem().string()).second)
                throw EUsoInvalido("dois arquivos com o nome " + fs::path(arquivo).stem().string() +
                                   ": as saídas em -o teriam o mesmo nome");
    }
    int pior = kOk, aprovados = 0;
    for (const std::string& arquivo : args.Posicionais) {
        TArgumentos deste = args;
        deste.Posicionais = {arquivo};
        if (renomear) deste.Opcoes["-o"] = (fs::path(args.Opcao("-o")) / fs::path(arquivo).stem()).string() + ".xml";
        std::cout << "== " << arquivo << "\n" << std::flush;
        const int codigo = ExecutarUm(verbo, deste);
        if (codigo == kOk) ++aprovados;
        if (Gravidade(codigo) > Gravidade(pior)) pior = codigo;
    }
    std::cout << args.Posicionais.size() << " arquivos: " << aprovados << " sem falha, "
              << args.Posicionais.size() - static_cast<std::size_t>(aprovados) << " com falha ou alerta\n";
    return pior;
}

int Executar(const TVerbo& verbo, const std::vector<std::string>& resto) {
    TArgumentos args;
    try {
        auto marcas = verbo.Marcas;
        marcas.insert("--help");
        args = Analisar(resto, verbo.ComValor, marcas);
        if (args.Tem("--help")) {
            AjudaDoVerbo(verbo, std::cout);
            return kOk;
        }
        if (!NumeroDeArquivosCerto(verbo, args)) throw EUsoInvalido("número de argumentos errado");
        for (const auto& opcoes : verbo.Obrigatorias)
            if (!UmaPresente(args, opcoes)) throw EUsoInvalido("falta a opção " + Alternativas(opcoes));
        if (verbo.EmLote && args.Posicionais.size() > 1) return ExecutarEmLote(verbo, args);
    } catch (const EUsoInvalido& e) {
        std::cerr << "mdfe " << verbo.Nome << ": " << e.what() << "\nUso: mdfe " << verbo.Uso << "\n";
        return kUso;
    }
    return ExecutarUm(verbo, args);
}

}  // namespace

std::vector<TVerbo> TodosOsVerbos() {
    std::vector<TVerbo> todos = VerbosOffline();
    for (auto& v : VerbosOnline()) todos.push_back(std::move(v));
    for (auto& v : VerbosEventos()) todos.push_back(std::move(v));
    for (auto& v : VerbosImpressao()) todos.push_back(std::move(v));
    return todos;
}

int Principal(const std::vector<std::string>& argumentos, const std::vector<TVerbo>& verbos,
              const std::function<int(const TVerbo&)>& semExecutar) {
    if (!argumentos.empty() && argumentos[0] == "--version") {
        std::cout << "mdfe (Lumo MDF-e) " << MDFE_VERSAO << "\n";
        return kOk;
    }
    if (argumentos.empty() || argumentos[0] == "--help" || argumentos[0] == "-h") {
        AjudaGeral(verbos, argumentos.empty() ? std::cerr : std::cout);
        return argumentos.empty() ? kUso : kOk;
    }
    const TVerbo* verbo = Achar(verbos, argumentos[0]);
    if (!verbo) {
        std::cerr << "mdfe: verbo desconhecido: " << argumentos[0] << "\n";
        AjudaGeral(verbos, std::cerr);
        return kUso;
    }
    if (!verbo->Executar) return semExecutar(*verbo);
    return Executar(*verbo, {argumentos.begin() + 1, argumentos.end()});
}

}  // namespace lumo::cli
