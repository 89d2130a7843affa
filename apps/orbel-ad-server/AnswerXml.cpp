/*
 * Builds XML answers as strings from providers, apps and house ads. A builder creates its own
 * pugixml document, gets the root element from startDocument, fills it and returns what finish
 * serializes, so nothing is shared between calls. Numbers go through addNumber into addText, which
 * makes every value the text of a new child element. The list and single-ad answers for house ads
 * both run through addAdFields, so a change there reaches both.
 */
#include "apps/orbel-ad-server/AnswerXml.h"

#include <charconv>
#include <sstream>

#include <pugixml.hpp>

namespace adserver {
namespace {

pugi::xml_node startDocument(pugi::xml_document& doc, const char* root) {
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    return doc.append_child(root);
}

std::string finish(const pugi::xml_document& doc) {
    std::ostringstream out;
    // format_raw writes the tree without indentation or line breaks.
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

void addText(pugi::xml_node parent, const char* name, std::string_view text) {
    // The copy supplies the terminating null that set() needs and a string_view need not have.
    // pugixml escapes characters such as & and < when saving, so callers pass plain text.
    parent.append_child(name).text().set(std::string(text).c_str());
}

void addNumber(pugi::xml_node parent, const char* name, int value) {
    addText(parent, name, std::to_string(value));
}

// The fields a served ad and a catalogue entry share.
void addAdFields(pugi::xml_node node, const AdCatalog& catalog, const HouseAd& ad, std::string_view device,
                 std::string_view base, bool withVersionAndPriority) {
    addText(node, "Ad_ID", ad.id);
    addText(node, "Ad_Link", catalog.linkFor(ad, device));
    // houseAdListXml passes true and gets ten fields, servedHouseAdXml passes false and gets
    // eight.
    if (withVersionAndPriority) {
        addNumber(node, "Ad_Version", ad.version);
        addNumber(node, "Ad_Priority", ad.priority);
    }
    addNumber(node, "Ad_Width", ad.width);
    addNumber(node, "Ad_Height", ad.height);
    addText(node, "Banner_Delay", decimalText(ad.delay.stored()));
    addText(node, "Banner_Location", imageUrl(base, ad.image));
    addText(node, "Mobile_Location", imageUrl(base, ad.sheet));
    addText(node, "WiFi_Location", ad.wifi);
}

}  // namespace

std::string imageUrl(std::string_view base, std::string_view name) {
    std::string url(base);
    // Plain joining: the base must end in a slash, because the path constant does not start with
    // one. An empty name still yields the address of the image directory.
    url += kImagePath;
    url += name;
    return url;
}

std::string decimalText(float seconds) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same float,
    // whatever the locale. The buffer has room for the largest float, which takes 39 digits in
    // fixed form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Whole numbers come out bare: 10 gives "10" and becomes "10.0", while 0.5 already has its
    // point.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string providerListXml(const std::vector<ProviderWeight>& entries) {
    pugi::xml_document doc;
    pugi::xml_node root = startDocument(doc, "Ads");
    for (const ProviderWeight& entry : entries) {
        pugi::xml_node ad = root.append_child("Ad");
        addNumber(ad, "Priority", entry.weight);
        addText(ad, "Type", entry.provider);
    }
    return finish(doc);
}

std::string servedProviderXml(std::string_view provider) {
    pugi::xml_document doc;
    startDocument(doc, "Served_Ad").text().set(std::string(provider).c_str());
    return finish(doc);
}

std::string appListXml(const std::vector<const MakerApp*>& apps, std::string_view base) {
    pugi::xml_document doc;
    pugi::xml_node root = startDocument(doc, "OrbelApps");
    // Pointers are dereferenced unchecked, so none may be null. An empty list leaves just the root
    // element.
    for (const MakerApp* app : apps) {
        pugi::xml_node node = root.append_child("OrbelApp");
        addText(node, "App_Ad_Id", app->adId);
        addText(node, "App_Id", app->packageId);
        addNumber(node, "App_Icon_Version", app->iconVersion);
        addText(node, "App_Icon", imageUrl(base, app->icon));
    }
    return finish(doc);
}

std::string houseAdListXml(const AdCatalog& catalog, const std::vector<const HouseAd*>& ads,
                           std::string_view device, std::string_view base) {
    pugi::xml_document doc;
    pugi::xml_node root = startDocument(doc, "OrbelLocalAds");
    for (const HouseAd* ad : ads) {
        addAdFields(root.append_child("OrbelLocalAd"), catalog, *ad, device, base, true);
    }
    return finish(doc);
}

std::string servedHouseAdXml(const AdCatalog& catalog, const HouseAd& ad, std::string_view device,
                             std::string_view base) {
    pugi::xml_document doc;
    addAdFields(startDocument(doc, "OrbelAd"), catalog, ad, device, base, false);
    return finish(doc);
}

}  // namespace adserver

