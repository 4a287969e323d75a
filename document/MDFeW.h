#pragma once

// Escrita do XML do MDF-e (leiautes 3.00 e 1.00) a partir do modelo: calcula a
// chave, escreve cada grupo na ordem do leiaute e, quando autorizado, envolve o
// documento em mdfeProc com o protocolo. Dados ruins viram alertas, nunca exceções.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/Fuso.h"
#include "document/Gerador.h"
#include "document/MDFe.h"
#include "document/Municipios.h"

namespace lumo {

namespace mdfew {

// Opções do escritor (distintas das opções do gerador).
struct TGeradorOpcoes {
    bool NormatizarMunicipios = false;
    TkmrTagAssinatura GerarTagAssinatura = TkmrTagAssinatura::taSomenteSeAssinada;
    std::string PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

}  // namespace mdfew

inline constexpr const char* kMsgMaximoOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo ";

class TMDFeW {
  public:
    explicit TMDFeW(TMDFe& mdfe);

    // Gera Gerador.ArquivoFormatoXML; verdadeiro quando não houve alerta.
    bool GerarXml();
    // Troca, no fim de texto (o da última GerarXml, que o chamador levou consigo, com ou sem
    // algo antes dele), o que vem depois de "</infMDFe>" pelo do modelo de agora: depois de
    // assinar só isso muda (o QR Code, a assinatura, o protocolo), e um documento grande não
    // é gerado nem guardado duas vezes. O resultado é o de GerarXml com o mesmo modelo; um
    // texto que não termina na cauda gerada por último é substituído por uma geração completa.
    bool RefazerCauda(std::string& texto);

    TGerador Gerador;
    mdfew::TGeradorOpcoes Opcoes;
    TMDFe& MDFe;
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
    std::string ModeloDF = "58";
    TkmrTipoAmbiente tpAmb = TkmrTipoAmbiente::taProducao;
    TkmrTipoEmissao tpEmis = TkmrTipoEmissao::teNormal;
    int IdCSRT = 0;
    std::string CSRT;
    TTimeZoneConf FusoHorario;

  private:
    bool V3() const { return VersaoDF == TVersaoMDFe::ve300; }
    std::size_t TamanhoEstimado() const;
    void AlertarMaximo(int quantidade, int maximo, std::string_view id, std::string_view tag,
                       std::string_view descricao = "");
    void CampoDataHora(std::string_view id, std::string_view tag, const TDataHora& valor, int ocorrencias,
                       std::string_view descricao);
    void AlertarUF(std::string_view id, std::string_view tag, std::string_view UF);
    // Chave de acesso (só os dígitos), com a conferência da chave.
    void CampoChave(std::string_view id, std::string_view tag, std::string_view chave, std::string_view descricao);

    void GerarIde();
    void GerarEmit();
    TMunicipio MunicipioDoEmitente();
    void GerarInfModal();
    void GerarInfDoc();
    void AlertarDocumentosDeFora(const TinfMunDescargaCollectionItem& mun, bool transportadora);
    void GerarInfUnidTransp(const TinfUnidTranspCTeCollection& unidades);
    void GerarPeri(const TPeriCTeCollection& perigosos, std::string_view idMaximo);
    void GerarSeg();
    void GerarProdPred();
    void GerarTot();
    void GerarLacres();
    void GerarAutXML();
    void GerarInfAdic();
    void GerarInfRespTec();
    void GerarInfMDFeSupl();
    bool DeveGerarAssinatura() const;
    std::string TextoProtocolo(const std::string& atributoVersao) const;
    void GerarCauda();

    // Modais (arquivo próprio).
    void GerarRodo();
    void GerarInfANTT();
    void GerarValePed();
    void GerarInfContratante();
    void GerarInfPag();
    void GerarVeicTracao();
    void GerarVeicReboque();
    void GerarProp(const Tprop& prop, bool reboque);
    void GerarIE(std::string_view id, std::string_view IE, std::string_view UF);
    void GerarAereo();
    void GerarAquav();
    void GerarFerrov();

    std::string FChave;
    // O gerador logo depois de "</infMDFe>", para RefazerCauda continuar dali, e o que foi
    // gerado a partir desse ponto.
    struct TPontoDaCauda {
        std::string texto;
        std::size_t alertas = 0;
        std::string tagNivel;
        int nivelIdentacao = 0;
        std::string atributoVersao;
        bool autorizado = false;
    };
    std::optional<TPontoDaCauda> FCauda;
    std::optional<TTabelaMunicipios> FMunicipios;
    std::string FPastaMunicipios;
};

}  // namespace lumo
