#pragma once

// Pedidos aos serviços do MDF-e: status, recibo do lote, situação e não encerrados.

#include <string>

#include "document/Gerador.h"
#include "document/TiposDFe.h"

namespace lumo {

// Declaração do namespace do MDF-e, como os pedidos a escrevem.
std::string DeclaracaoNameSpaceMDFe();

class TConsStatServ {
  public:
    // versao: versão do schema do serviço; nameSpace: a declaração xmlns=...; grupoMsg: "MDFe".
    TConsStatServ(std::string versao, std::string nameSpace, std::string grupoMsg, bool gerarcUF);
    // Uma linha, montada por concatenação.
    std::string GerarXML() const;

    TkmrTipoAmbiente tpAmb = TkmrTipoAmbiente::taProducao;
    int cUF = 0;

  private:
    std::string FVersao, FNameSpace, FGrupoMsg;
    bool FGerarcUF;
};

class TConsReciDFe {
  public:
    TConsReciDFe(std::string versao, std::string nameSpace, std::string grupoMsg);
    bool GerarXML();
    std::string ObterNomeArquivo() const;

    TGerador Gerador;
    TkmrTipoAmbiente tpAmb = TkmrTipoAmbiente::taProducao;
    std::string nRec;

  private:
    std::string FVersao, FNameSpace, FGrupoMsg;
};

struct TConsSitMDFe {
    bool GerarXML();

    TGerador Gerador;
    TkmrTipoAmbiente tpAmb = TkmrTipoAmbiente::taProducao;
    std::string chMDFe;
    std::string Versao;
};

// O serviço que envia desliga a retirada de acentos: "CONSULTAR NÃO ENCERRADOS" vai com o Ã.
struct TConsMDFeNaoEnc {
    bool GerarXML();

    TGerador Gerador;
    TkmrTipoAmbiente tpAmb = TkmrTipoAmbiente::taProducao;
    std::string CNPJCPF;
    std::string Versao;
};

}  // namespace lumo
