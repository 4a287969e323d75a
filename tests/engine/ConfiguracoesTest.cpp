/*
 * Checks the settings object of a TLumoMDFe engine from its setters to its INI text. A test builds
 * an engine, changes values through Configuracoes(), then reads them back there and in
 * motor.SSL(), which must receive the pushed copy. The folder tests compose paths under a
 * temporary directory and depend on call order, because the composition order is kept after the
 * first path. The INI tests write with GravarIni, read with LerIni into another engine holding the
 * same ChaveCryptINI, and compare Assign copies. Engines are local to a test or loop pass, so
 * settings do not leak between cases.
 */
#include "engine/Configuracoes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

#include "core/Excecoes.h"
#include "engine/CamposConfiguracao.h"
#include "engine/LumoMDFe.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// Ties a directory on disk to a scope: the constructor creates it and the destructor removes it
// with all its contents. Declare it before the code that writes there, so it is destroyed after
// that code is done.
class PastaTemporaria {
  public:
    PastaTemporaria()
        : FCaminho(fs::temp_directory_path() /
                   ("mdfe-cfg-" + std::to_string(::getpid()) + "-" + std::to_string(++FN))) {
        fs::create_directories(FCaminho);
    }
    ~PastaTemporaria() { fs::remove_all(FCaminho); }
    std::string Texto() const { return FCaminho.string(); }

  private:
    // Shared by all instances and raised before use; resetting it would give two live folders the
    // same name, and the first destructor would empty the other.
    static inline int FN = 0;
    fs::path FCaminho;
};

TEST(Configuracoes, ValoresCoagidos) {
    TLumoMDFe motor;
    auto& ws = motor.Configuracoes().WebServices();
    // Zero and negative counts are not stored: both come back as 5.
    for (int t : {0, -3}) {
        ws.SetTentativas(t);
        EXPECT_EQ(ws.Tentativas(), 5);
    }
    // Intervals have a floor of 1000 ms: 200 is raised to 1000, while 3000 is above the floor and
    // stays as given.
    ws.SetIntervaloTentativas(200);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
    ws.SetIntervaloTentativas(3000);
    EXPECT_EQ(ws.IntervaloTentativas(), 3000u);
    struct Caso {
        const char* uf;
        const char* sigla;
        int codigo;
    };
    // The cases share one ws, so their order matters. "EX" runs right after "RS" and expects RS
    // and 43: a UF that is not accepted leaves the earlier value standing. Placed after an SP
    // case, it would have to expect SP and 35.
    for (const auto& c : {Caso{"XX", "SP", 35}, Caso{"sp", "SP", 35}, Caso{"RS", "RS", 43}, Caso{"EX", "RS", 43}}) {
        ws.SetUF(c.uf);
        EXPECT_EQ(ws.UF(), c.sigla) << c.uf;
        EXPECT_EQ(ws.UFCodigo(), c.codigo) << c.uf;
    }
    // No setter has touched the environment or the emission form, so these lines fix the defaults.
    // AmbienteCodigo is the tpAmb code, 2 for homologation, which differs from the 1 that the INI
    // stores for the same environment.
    EXPECT_EQ(ws.AmbienteCodigo(), 2);
    EXPECT_EQ(motor.Configuracoes().Geral().FormaEmissaoCodigo(), 1);
    EXPECT_EQ(ws.ResourceName, "LumoMDFeServicos");
    EXPECT_EQ(motor.Configuracoes().SessaoIni, "MDFe");
    // The settings push values into their owner, so construction without one is refused with an
    // exception.
    EXPECT_THROW(TConfiguracoes(nullptr), ELumoDFeException);
}

TEST(Configuracoes, FormatoDeAlerta) {
    TLumoMDFe motor;
    auto& g = motor.Configuracoes().Geral();
    EXPECT_EQ(g.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    // A pattern without %MSG% would drop the message itself, so it does not take and the default
    // text is still there; "%MSG%" alone is enough to be accepted.
    g.SetFormatoAlerta("sem marcador");
    EXPECT_EQ(g.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    g.SetFormatoAlerta("%MSG%");
    EXPECT_EQ(g.FormatoAlerta(), "%MSG%");
}

TEST(Configuracoes, TabelaDasBibliotecas) {
    TLumoMDFe motor;
    auto& g = motor.Configuracoes().Geral();
    // One choice of SSLLib fills the three specific libraries. The same values must also reach
    // motor.SSL(), which holds its own copy.
    g.SetSSLLib(TSSLLib::libWinCrypt);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(motor.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);  // empurrado
    EXPECT_EQ(motor.SSL().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    g.SetSSLLib(TSSLLib::libOpenSSL);
    EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsXmlSec);
    // SSLLib is kept in step with the parts. With WinCrypt as the crypt library the set no longer
    // matches the OpenSSL preset, so it reads libCustom; putting OpenSSL back restores the match
    // and the name libOpenSSL.
    g.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
    g.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
    // libCustom has no preset of its own: choosing it leaves the three parts untouched and changes
    // just the label, even though they still match OpenSSL.
    g.SetSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
}

TEST(Configuracoes, ValoresEmpurradosParaAFachada) {
    TLumoMDFe motor;
    auto& cfg = motor.Configuracoes();
    cfg.WebServices().SetProxyHost("proxy.local");
    cfg.WebServices().SetTimeOut(9000);
    cfg.WebServices().SetSSLType(TSSLType::LT_TLSv1_3);
    // Serial numbers are normalised by dropping spaces, inner ones too, and raising the letters,
    // so " ab cd " becomes "ABCD". The facade must get the normalised form, not the typed one.
    cfg.Certificados().SetNumeroSerie(" ab cd ");
    cfg.Certificados().SetSenha("segredo");
    EXPECT_EQ(cfg.Certificados().NumeroSerie(), "ABCD");
    EXPECT_EQ(motor.SSL().ProxyHost, "proxy.local");
    EXPECT_EQ(motor.SSL().TimeOut, 9000);
    EXPECT_EQ(motor.SSL().SSLType, TSSLType::LT_TLSv1_3);
    EXPECT_EQ(motor.SSL().NumeroSerie(), "ABCD");
    // The password travels one step further than the other values, into the certificate source
    // used by the facade.
    EXPECT_EQ(motor.SSL().Fonte().Senha(), "segredo");
    EXPECT_EQ(cfg.Certificados().Senha(), "segredo");
}

TEST(Configuracoes, PastasDoManifesto) {
    PastaTemporaria raiz;
    const std::string base = raiz.Texto() + "/mdfes";
    const TDataHora data = TDataHora::Criar(2024, 3, 7);
    // Passed with punctuation on purpose: the folder name must hold the 14 digits alone.
    const std::string cnpj = "12.345.678/0001-95";
    struct Caso {
        bool ano, mes, dia;
        const char* esperado;
    };
    // For 7 March 2024, month alone gives one folder "202403", year plus month splits it into
    // "2024/03", and day adds "07" below the month. The third case leaves mes false and still gets
    // "202403", because turning the day on turns the month on.
    for (const auto& c : {Caso{false, true, false, "/12345678000195/202403/MDFe"},
                          Caso{true, true, false, "/12345678000195/2024/03/MDFe"},
                          Caso{false, false, true, "/12345678000195/202403/07/MDFe"}}) {
        // A new engine per case, since the composition order is fixed by the first GetPathMDFe and
        // would carry over to the next case.
        TLumoMDFe motor;
        auto& a = motor.Configuracoes().Arquivos();
        a.PathMDFe = base;
        a.SepararPorCNPJ = true;
        a.AdicionarLiteral = true;
        a.SepararPorAno = c.ano;
        // Month must be set before day. In the third case the reverse order would turn both on
        // with the day and then switch both off with SetSepararPorMes(false), leaving a path
        // without a date.
        a.SetSepararPorMes(c.mes);
        a.SetSepararPorDia(c.dia);
        const std::string pasta = a.GetPathMDFe(data, cnpj, "");
        EXPECT_EQ(pasta, base + c.esperado);
        // Composing the path also creates the directory, so callers can write into it straight
        // away.
        EXPECT_TRUE(fs::is_directory(pasta));
    }
}

TEST(Configuracoes, LiteralOrdemCongeladaEDatasAcopladas) {
    PastaTemporaria raiz;
    TLumoMDFe motor;
    auto& a = motor.Configuracoes().Arquivos();
    // Day folders live inside month folders, so the two flags are coupled: day on switches month
    // on, and month off switches day off.
    a.SetSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    a.SetSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorDia());
    a.PathMDFe = raiz.Texto() + "/MDFe";
    a.AdicionarLiteral = true;
    EXPECT_EQ(a.GetPathMDFe(TDataHora(), "", ""), raiz.Texto() + "/MDFe");  // não duplica
    a.SepararPorCNPJ = true;  // depois da primeira composição: a ordem já ficou
    EXPECT_EQ(a.GetPathMDFe(TDataHora(), "12345678000195", ""), raiz.Texto() + "/MDFe");
    // OrdenacaoPath holds the order chosen by the first composition. Clearing it makes the next
    // call build the order again from the current flags, and the CNPJ folder appears. The literal
    // "MDFe" is then added as well, because the path now ends in the CNPJ and no longer in "MDFe".
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPathMDFe(TDataHora(), "12345678000195", ""), raiz.Texto() + "/MDFe/12345678000195/MDFe");
    // CNPJ separation and the literal are still on from above, so the event path gets the CNPJ,
    // then "Evento", then a folder for the event type.
    a.PathEvento = raiz.Texto() + "/ev";
    EXPECT_EQ(a.GetPathEvento(TkmrTpEvento::teCancelamento, "1", "", TDataHora()),
              raiz.Texto() + "/ev/1/Evento/Cancelamento");
}

TEST(Configuracoes, CNPJDoCertificadoQuandoODocumentoNaoTem) {
    const fs::path pfx = fs::path(MDFE_CERTS_DIR) / "empresa.pfx";
    // The certificate files come from outside the source, so their absence skips the test and does
    // not fail it.
    if (!fs::exists(pfx)) GTEST_SKIP() << "certificados de teste ausentes: " << pfx;
    PastaTemporaria raiz;
    TLumoMDFe motor;
    auto& cfg = motor.Configuracoes();
    cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    cfg.Certificados().SetArquivoPFX(pfx.string());
    cfg.Certificados().SetSenha("senha123");
    // The CNPJ is read from the certificate, so it has to be loaded before the path is composed.
    motor.SSL().CarregarCertificado();
    cfg.Arquivos().SepararPorCNPJ = true;
    cfg.Arquivos().PathMDFe = raiz.Texto();
    cfg.Arquivos().OrdenacaoPath.clear();
    // The CNPJ argument is empty and the separation is on: the folder name falls back to the CNPJ
    // of the loaded certificate.
    EXPECT_EQ(cfg.Arquivos().GetPathMDFe(TDataHora(), "", ""), raiz.Texto() + "/12345678000195");
}

TEST(Configuracoes, PersistenciaIniComSenhasProtegidas) {
    TLumoMDFe origem;
    auto& cfg = origem.Configuracoes();
    // Set before GravarIni, since the passwords are protected with this key when they are written.
    cfg.ChaveCryptINI = "chave-secreta";
    cfg.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    cfg.Geral().VersaoDF = TVersaoMDFe::ve100;
    cfg.WebServices().SetUF("PR");
    cfg.WebServices().Ambiente = TkmrTipoAmbiente::taProducao;
    cfg.WebServices().SetTentativas(9);
    cfg.WebServices().SetProxyHost("proxy");
    cfg.WebServices().SetProxyPass("senhaProxy");
    cfg.Certificados().SetArquivoPFX("/x/cert.pfx");
    cfg.Certificados().SetArquivoCA("/x/ac.crt");
    cfg.Certificados().SetSenha("senhaCert");
    cfg.Arquivos().SetSepararPorDia(true);
    cfg.Arquivos().PathMDFe = "/dados/mdfe";
    cfg.RespTec().IdCSRT = 1;
    cfg.RespTec().CSRT = "CSRT123";
    TIniTexto ini;
    cfg.GravarIni(ini);
    const std::string texto = ini.Texto();
    // Neither password may appear in clear text anywhere in the INI.
    EXPECT_EQ(texto.find("senhaCert"), std::string::npos);
    EXPECT_EQ(texto.find("senhaProxy"), std::string::npos);

    TLumoMDFe destino;
    auto& lido = destino.Configuracoes();
    // The reader needs the same key, and before LerIni, or the protected passwords could not be
    // turned back into the originals.
    lido.ChaveCryptINI = "chave-secreta";
    lido.LerIni(TIniTexto(texto));
    EXPECT_EQ(lido.Geral().SSLLib(), TSSLLib::libWinCrypt);
    EXPECT_EQ(lido.Geral().VersaoDF, TVersaoMDFe::ve100);
    EXPECT_EQ(lido.WebServices().UF(), "PR");
    EXPECT_EQ(lido.WebServices().Ambiente, TkmrTipoAmbiente::taProducao);
    EXPECT_EQ(lido.WebServices().Tentativas(), 9);
    EXPECT_EQ(lido.WebServices().ProxyPass(), "senhaProxy");
    EXPECT_EQ(lido.Certificados().ArquivoPFX(), "/x/cert.pfx");
    // Read from the facade and not from the settings: LerIni has to push the values just as the
    // setters do.
    EXPECT_EQ(destino.SSL().ArquivoCA, "/x/ac.crt");
    EXPECT_EQ(lido.Certificados().Senha(), "senhaCert");
    EXPECT_TRUE(lido.Arquivos().SepararPorDia());
    EXPECT_EQ(lido.Arquivos().PathMDFe, "/dados/mdfe");
    EXPECT_EQ(lido.RespTec().CSRT, "CSRT123");

    TLumoMDFe copia;
    // Assign copies between live objects without going through the INI, and must also push to the
    // new owner's facade, which the two SSL() checks below confirm.
    copia.Configuracoes().Assign(cfg);
    EXPECT_EQ(copia.Configuracoes().Certificados().Senha(), "senhaCert");
    EXPECT_EQ(copia.SSL().Fonte().Senha(), "senhaCert");
    EXPECT_EQ(copia.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(copia.Configuracoes().Arquivos().PathMDFe, "/dados/mdfe");
    EXPECT_EQ(copia.Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve100);

    // Without ChaveCryptINI there is nothing to protect the password with, so GravarIni leaves the
    // key out altogether and the password is lost from the text by design of the format.
    TLumoMDFe semChave;
    semChave.Configuracoes().Certificados().SetSenha("senhaCert");
    TIniTexto iniSemChave;
    semChave.Configuracoes().GravarIni(iniSemChave);
    EXPECT_FALSE(iniSemChave.ChaveExiste("DFe", "Senha"));
    EXPECT_FALSE(iniSemChave.ChaveExiste("Proxy", "Senha"));
}

TEST(Configuracoes, ValoresForaDaFaixaSaoRecusadosPeloNome) {
    const struct {
        const char* chave;
        const char* valor;
        bool aceito;
    } casos[] = {
        {"Timeout", "0", false},
        {"Timeout", "-1", false},
        {"Timeout", "2147483648", false},
        {"Timeout", "abc", false},
        {"Timeout", "1", true},
        {"Timeout", "3600000", true},
        {"IntervaloTentativas", "-1", false},
        {"AguardarConsultaRet", "-1", false},
        {"AguardarConsultaRet", "0", true},
        {"Tentativas", "1001", false},
        {"Tentativas", "-3", false},
        {"Ambiente", "2", false},
        {"Ambiente", "-1", false},
        {"Ambiente", "1", true},
        {"SSLType", "8", false},
        {"VersaoDF", "2", false},
        {"FormaEmissao", "9", false},
        {"IdCSRT", "100", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + "=" + c.valor);
        // A new engine per case, so a value accepted earlier cannot influence the next one.
        TLumoMDFe motor;
        TIniTexto ini;
        ini.EscreverTexto("MDFe", c.chave, c.valor);
        if (c.aceito) {
            EXPECT_NO_THROW(motor.Configuracoes().LerIni(ini));
            continue;
        }
        try {
            motor.Configuracoes().LerIni(ini);
            ADD_FAILURE() << "aceitou";
        } catch (const ELumoDFeException& e) {
            // rfind with position 0 is a prefix test. The comparison stops at "(de " because the
            // range that follows differs from key to key; for Timeout=0 the prefix is: Valor
            // inválido em [MDFe] Timeout: "0" (de.
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Valor inválido em [MDFe] " + std::string(c.chave) + ": \"" + c.valor + "\" (de ", 0),
                      0u)
                << e.what();
        }
    }
    TLumoMDFe motor;
    TIniTexto ini;
    ini.EscreverTexto("MDFe", "Ambiente", "2");
    try {
        motor.Configuracoes().LerIni(ini);
    } catch (const ELumoDFeException& e) {
        // One message is compared whole, including the range and the meaning of the values, which
        // the prefix test above leaves out.
        EXPECT_EQ(std::string(e.what()),
                  "Valor inválido em [MDFe] Ambiente: \"2\" (de 0 a 1; 0 = produção, 1 = homologação)");
    }
}

// Cada chave da tabela de campos, com um valor que não é o padrão, volta igual ao ler e
// gravar, e passa por Assign. Uma chave nova na tabela sem caso aqui faz o teste falhar.
TEST(Configuracoes, TodaChaveVaiEVoltaPeloIniEPelaCopia) {
    // Coupled values must agree with each other: SepararPorDia goes with SepararPorMes, and
    // FormatoAlerta needs %MSG%. The two Senha entries are in protected form and belong to the key
    // "k" set below, so changing that key means changing them too.
    const std::map<std::pair<std::string, std::string>, std::string> casos = {
        {{"DFe", "SSLCryptLib"}, "1"},
        {{"DFe", "SSLHttpLib"}, "3"},
        {{"DFe", "SSLXmlSignLib"}, "4"},
        {{"DFe", "UF"}, "PR"},
        {{"DFe", "TimeZone.Modo"}, "2"},
        {{"DFe", "TimeZone.Str"}, "-04:00"},
        {{"DFe", "URLPFX"}, "https://cert.example/a.pfx"},
        {{"DFe", "ArquivoPFX"}, "/c/a.pfx"},
        {{"DFe", "ArquivoCA"}, "/c/ac.crt"},
        {{"DFe", "PastaRaizes"}, "/c/raizes-icp"},
        {{"DFe", "DadosPFX"}, "AQID"},
        {{"DFe", "Senha"}, "MgUGNw=="},
        {{"DFe", "NumeroSerie"}, "0A1B"},
        {{"DFe", "ModuloPKCS11"}, "/opt/fabricante/pkcs11.so"},
        {{"DFe", "VerificarValidade"}, "0"},
        {{"Proxy", "Servidor"}, "proxy.local"},
        {{"Proxy", "Porta"}, "3128"},
        {{"Proxy", "Usuario"}, "joao"},
        {{"Proxy", "Senha"}, "NAUN"},
        {{"MDFe", "FormaEmissao"}, "1"},
        {{"MDFe", "SalvarGer"}, "0"},
        {{"MDFe", "ExibirErroSchema"}, "0"},
        {{"MDFe", "FormatoAlerta"}, "%TAG% - %MSG%"},
        {{"MDFe", "RetirarAcentos"}, "0"},
        {{"MDFe", "RetirarEspacos"}, "0"},
        {{"MDFe", "IdentarXML"}, "1"},
        {{"MDFe", "ValidarDigest"}, "0"},
        {{"MDFe", "Ambiente"}, "0"},
        {{"MDFe", "SalvarWS"}, "1"},
        {{"MDFe", "Timeout"}, "12345"},
        {{"MDFe", "TimeoutPorThread"}, "1"},
        {{"MDFe", "Visualizar"}, "1"},
        {{"MDFe", "AjustaAguardaConsultaRet"}, "1"},
        {{"MDFe", "AguardarConsultaRet"}, "4000"},
        {{"MDFe", "IntervaloTentativas"}, "2500"},
        {{"MDFe", "Tentativas"}, "7"},
        {{"MDFe", "SSLType"}, "6"},
        {{"MDFe", "QuebradeLinha"}, ";"},
        {{"MDFe", "PathSalvar"}, "/d/logs/"},
        {{"MDFe", "PathSchemas"}, "/d/xsd/"},
        {{"MDFe", "IniServicos"}, "/d/servicos.ini"},
        {{"MDFe", "SalvarArq"}, "0"},
        {{"MDFe", "AdicionarLiteral"}, "1"},
        {{"MDFe", "SepararPorCNPJ"}, "1"},
        {{"MDFe", "SepararPorIE"}, "1"},
        {{"MDFe", "SepararPorModelo"}, "1"},
        {{"MDFe", "SepararPorAno"}, "1"},
        {{"MDFe", "SepararPorMes"}, "1"},
        {{"MDFe", "SepararPorDia"}, "1"},
        {{"MDFe", "Download.PathDownload"}, "/d/down"},
        {{"MDFe", "Download.SepararPorNome"}, "1"},
        {{"MDFe", "IdCSRT"}, "3"},
        {{"MDFe", "CSRT"}, "ABC"},
        {{"MDFe", "VersaoDF"}, "0"},
        {{"MDFe", "SalvarApenasMDFeProcessados"}, "1"},
        {{"MDFe", "EmissaoPathMDFe"}, "1"},
        {{"MDFe", "NormatizarMunicipios"}, "1"},
        {{"MDFe", "PathMDFe"}, "/d/mdfe"},
        {{"MDFe", "PathEvento"}, "/d/evento"},
        {{"MDFe", "PathArquivoMunicipios"}, "/d/mun.txt"},
    };
    for (const auto& campo : CamposConfiguracaoMDFe()) {
        // Fields with an empty key have no entry in the INI, so no case is asked of them.
        if (!*campo.Chave) continue;
        // An empty section in the table stands for "MDFe".
        const std::string secao = *campo.Secao ? campo.Secao : "MDFe";
        EXPECT_TRUE(casos.count({secao, campo.Chave})) << "sem caso: [" << secao << "] " << campo.Chave;
    }
    TIniTexto entrada;
    for (const auto& [chave, valor] : casos) entrada.EscreverTexto(chave.first, chave.second, valor);

    TLumoMDFe lido;
    // The key comes before LerIni because the entry text already contains protected passwords, and
    // the same key must write them back identically.
    lido.Configuracoes().ChaveCryptINI = "k";
    lido.Configuracoes().LerIni(entrada);
    TIniTexto saida;
    lido.Configuracoes().GravarIni(saida);
    // Compared key by key so that a failure names the setting that was lost.
    for (const auto& [chave, valor] : casos)
        EXPECT_EQ(saida.LerTexto(chave.first, chave.second), valor) << "[" << chave.first << "] " << chave.second;

    TLumoMDFe copia;
    copia.Configuracoes().Assign(lido.Configuracoes());
    TIniTexto daCopia;
    copia.Configuracoes().GravarIni(daCopia);
    // The full text is compared, so keys outside the list count too. The copy was given no
    // ChaveCryptINI here, and without one the passwords would be missing: equality shows that
    // Assign carries the key as well.
    EXPECT_EQ(daCopia.Texto(), saida.Texto());
}

}  // namespace
}  // namespace lumo
