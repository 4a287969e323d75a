#pragma once

// Base do relatório DAMDFE ligado ao motor: as configurações comuns de impressão e as
// operações que o relatório de verdade implementa (aqui cada uma lança seu nome).

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/Relogio.h"
#include "document/MDFe.h"

namespace lumo {

class TLumoMDFe;

struct TExpandeLogoMarcaConfig {
    int Altura = 0, Esquerda = 0, Topo = 0, Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

class TLumoDFeReport {
  public:
    virtual ~TLumoDFeReport() = default;

    std::string Impressora;
    int NumCopias = 1;
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    // Vazio: a pasta "pdf" ao lado do programa.
    std::string PathPDF() const;
    void SetPathPDF(const std::string& valor) { FPathPDF = valor; }
    bool UsaSeparadorPathPDF = false;
    std::string NomeDocumento;
    // Nome completo do último PDF gravado (eventos: todos, separados por CR LF).
    const std::string& ArquivoPDF() const { return FArquivoPDF; }
    std::string Logo;
    std::string Sistema = "Lumo - Documentos Fiscais Eletrônicos";
    std::string Usuario;
    std::string Site, Email;
    double MargemSuperior = 8, MargemInferior = 8, MargemEsquerda = 6, MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    // A hora impressa no rodapé: a do relógio do motor a que o relatório está ligado.
    TDataHora AgoraDaImpressao() const { return FRelogio->Agora(); }
    void SetRelogio(const TRelogio& relogio) { FRelogio = &relogio; }

  protected:
    std::string FArquivoPDF;

  private:
    std::string FPathPDF;
    const TRelogio* FRelogio = &TRelogio::Real();
};

// tiSemGeracao: sem bordas e sem os valores dos dados extras (formulário pré-impresso).
enum class TTipoDAMDFe { tiRetrato, tiPaisagem, tiSemGeracao };
enum class TTamanhoPapel { tpA4, tpA4_2vias, tpA5 };
enum class TDadoExtraDAMDFe { deValorTotal, deRelacaoDFe };

class TLumoMDFeDAMDFeClass : public TLumoDFeReport {
  public:
    TLumoMDFeDAMDFeClass() = default;
    ~TLumoMDFeDAMDFeClass() override;
    TLumoMDFeDAMDFeClass(const TLumoMDFeDAMDFeClass&) = delete;
    TLumoMDFeDAMDFeClass& operator=(const TLumoMDFeDAMDFeClass&) = delete;

    TLumoMDFe* LumoMDFe() const { return FLumoMDFe; }
    // Registra este relatório como o DAMDFE do motor (nulo desfaz o vínculo).
    void SetLumoMDFe(TLumoMDFe* motor);

    bool ImprimeHoraSaida = false;
    std::string ImprimeHoraSaida_Hora;
    TTipoDAMDFe TipoDAMDFe = TTipoDAMDFe::tiRetrato;
    TTamanhoPapel TamanhoPapel = TTamanhoPapel::tpA4;
    std::string Protocolo;  // substitui o protocolo impresso
    bool Cancelada = false;
    bool Encerrado = false;
    // Incluídos por evento registrado: saem depois dos condutores do manifesto.
    std::vector<TcondutorCollectionItem> CondutoresIncluidos;
    std::set<TDadoExtraDAMDFe> ImprimeDadosExtras{TDadoExtraDAMDFe::deValorTotal, TDadoExtraDAMDFe::deRelacaoDFe};
    bool ExibirMunicipioDescarregamento = false;

    // Sem manifesto: os manifestos carregados no motor.
    virtual void ImprimirDAMDFe(TMDFe* mdfe = nullptr);
    virtual void ImprimirDAMDFePDF(TMDFe* mdfe = nullptr);
    virtual void ImprimirDAMDFePDF(std::ostream& saida, TMDFe* mdfe = nullptr);
    virtual void ImprimirEVENTO(TMDFe* mdfe = nullptr);
    virtual void ImprimirEVENTOPDF(TMDFe* mdfe = nullptr);

  private:
    friend class TLumoMDFe;
    TLumoMDFe* FLumoMDFe = nullptr;
};

}  // namespace lumo
