// mdfe-impressao: o auxiliar do mdfe para os verbos que imprimem ou mandam e-mail. O mdfe
// passa a ele a própria linha de comando.

#include <iostream>
#include <map>
#include <string>

#include "cli/Impressao.h"
#include "cli/Principal.h"

int main(int argc, char** argv) {
    using namespace lumo::cli;
    const std::map<std::string, decltype(TVerbo::Executar)> executores{
        {"pdf", Pdf}, {"pdf-evento", PdfEvento}, {"email", Email}};
    std::vector<TVerbo> verbos = TodosOsVerbos();
    for (auto& v : verbos)
        if (const auto e = executores.find(v.Nome); e != executores.end()) v.Executar = e->second;
    // Um verbo que o auxiliar não tem nunca sai calado.
    return Principal({argv + 1, argv + argc}, verbos, [](const TVerbo& verbo) {
        std::cerr << "mdfe: o verbo " << verbo.Nome << " não está disponível neste programa\n";
        return static_cast<int>(kErro);
    });
}
