/*
 * Keeps the values of an XML digital signature and writes the Signature element around them. No
 * digest or signature is computed here: GerarXML only places the stored strings in the XMLDSig
 * structure, so they must be filled before the call. The generator collects alerts on the way, and
 * they decide the result.
 */
#include "document/MDFe.h"

namespace lumo {

namespace {

constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kDSig = "http://www.w3.org/2000/09/xmldsig#";
// Os valores Base64 não têm limite: um certificado real passa de mil caracteres.
constexpr int kSemLimite = 1'000'000;

// Returns only the attribute, with no space before it; the callers put the space after the tag
// name.
std::string Algoritmo(const char* uri) {
    return std::string("Algorithm=\"") + uri + "\"";
}

}  // namespace

void TSignature::Clear() {
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& origem) {
    // Only the four values are copied. Gerador stays as it was, so the target's XML has to be
    // generated again.
    URI = origem.URI;
    DigestValue = origem.DigestValue;
    SignatureValue = origem.SignatureValue;
    X509Certificate = origem.X509Certificate;
}

bool TSignature::GerarXML() {
    using enum TkmrTipoCampo;
    const std::string dsig(kDSig);
    Gerador.Limpar();
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    // Grupos auto-fechados sobem o nível de indentação; estes o devolvem.
    Gerador.IgnorarTagIdentacao =
        "|Reference URI|SignatureMethod|Transform " + Algoritmo(kC14N) + "|/Transforms|/Reference|";
    Gerador.wGrupo("Signature xmlns=\"" + dsig + "\"", "XS01");
    Gerador.wGrupo("SignedInfo", "XS02");
    // The final " /" closes the tag in itself, so these groups have no matching "/Name" call,
    // unlike SignedInfo or Transforms.
    Gerador.wGrupo("CanonicalizationMethod " + Algoritmo(kC14N) + " /", "XS03");
    Gerador.wGrupo("SignatureMethod " + Algoritmo((dsig + "rsa-sha1").c_str()) + " /", "XS05");
    // The URI goes in exactly as stored; no "#" is added.
    Gerador.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
    Gerador.wGrupo("Transforms", "XS10");
    // The enveloped transform takes the signature itself out of the digested content, and
    // canonicalization follows it. Changing this order changes what the digest has to cover.
    Gerador.wGrupo("Transform " + Algoritmo((dsig + "enveloped-signature").c_str()) + " /", "XS12");
    Gerador.wGrupo("Transform " + Algoritmo(kC14N) + " /", "XS13");
    Gerador.wGrupo("/Transforms");
    Gerador.wGrupo("DigestMethod " + Algoritmo((dsig + "sha1").c_str()) + " /", "XS15");
    Gerador.wCampo(tcStr, "XS17", "DigestValue", 0, kSemLimite, 1, DigestValue, "Digest Value", false);
    Gerador.wGrupo("/Reference");
    Gerador.wGrupo("/SignedInfo");
    Gerador.wCampo(tcStr, "XS18", "SignatureValue", 0, kSemLimite, 1, SignatureValue, "Signature Value", false);
    Gerador.wGrupo("KeyInfo", "XS19");
    Gerador.wGrupo("X509Data", "XS20");
    Gerador.wCampo(tcStr, "XS21", "X509Certificate", 0, kSemLimite, 1, X509Certificate, "X509 Certificate", false);
    Gerador.wGrupo("/X509Data");
    Gerador.wGrupo("/KeyInfo");
    Gerador.wGrupo("/Signature");
    // Returns true only when no alert was recorded; the XML has been written in either case.
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace lumo
