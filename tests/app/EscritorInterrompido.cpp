// Processo que grava no armazém e pode ser morto no meio: depois da escrita número ALVO
// (uma linha gravada ou apagada, ou o arquivo processado antes da troca de nome: "arquivo")
// escreve "meio" e espera o SIGKILL do teste. Sem alvo alcançado, termina com "fim".
//
//   escritor_interrompido "LINHA DO VINCULO" PASTA OPERACAO ALVO
//   OPERACAO: registrar | excluir | lancar-nfe | excluir-cte

#include <cstdio>
#include <string>

#include <unistd.h>

#include "DialogosRoteiro.h"
#include "app/logica/Lancamento.h"
#include "core/Arquivo.h"
#include "store/DM1.h"

namespace {

using namespace lumo;

int gEscritas = 0;
std::string gAlvo;

void Parar() {
    std::puts("meio");
    std::fflush(stdout);
    for (;;) ::pause();
}

void Contar(banco::TDataset&) {
    if (std::to_string(++gEscritas) == gAlvo) Parar();
}

void LancarNFe(banco::TDM1& dm) {
    app::teste::TDialogosRoteiro dialogos;
    app::TLancamento lancamento(dm, dialogos, app::TTipoLancamento::NFe);
    dialogos.Responder(QString());  // "Deseja incluir alguma NF-E?": sim
    lancamento.IncluirSalvar();
    auto& d = lancamento.Documentos();
    d.FieldByName("ChaveNFE").SetAsString("41261212345678000195550010000012341102030405");
    d.FieldByName("ValorNFE").SetAsFloat(250.25);
    d.FieldByName("CodMunDescarga").SetAsInteger(3550308);
    d.FieldByName("MunDescarga").SetAsString("SAO PAULO");
    lancamento.IncluirSalvar();  // grava; a pergunta seguinte fica sem resposta
}

void ExcluirCTe(banco::TDM1& dm) {
    app::teste::TDialogosRoteiro dialogos;
    app::TLancamento lancamento(dm, dialogos, app::TTipoLancamento::CTe);
    dialogos.Responder(QString());  // "Deseja mesmo excluir essa CT-E?": sim
    lancamento.ExcluirCancelar();
}

void Registrar(banco::TDM1& dm, const std::string& pasta) {
    const std::string arquivo = pasta + "/7-MDFE.xml";
    const std::string processado =
        "<mdfeProc versao=\"3.00\">" + std::string(200000, 'x') + "</mdfeProc>";  // o do teste
    GravarArquivoAtomico(arquivo, processado);
    dm.RegistrarEmissao("7", "MDFE EM TRANSITO", arquivo, processado);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 64;
    const std::string pasta = argv[2], operacao = argv[3];
    gAlvo = argv[4];
    banco::TDM1 dm(banco::LerLinkDados(argv[1]), pasta);
    if (gAlvo == "arquivo") teste::AntesDeTrocarArquivo = Parar;
    for (banco::TDataset* conjunto : {&dm.TbMDFE, &dm.TbMDFECTE, &dm.TbMDFENFE, &dm.TabMunicDesc, &dm.NumMDFE}) {
        conjunto->AfterPost = Contar;
        conjunto->AfterDelete = Contar;
    }
    if (operacao == "registrar")
        Registrar(dm, pasta);
    else if (operacao == "excluir")
        dm.ExcluirManifesto();
    else if (operacao == "lancar-nfe")
        LancarNFe(dm);
    else if (operacao == "excluir-cte")
        ExcluirCTe(dm);
    else
        return 64;
    std::puts("fim");
    return 0;
}
