// The library screen with many products: what one published change costs (a new status text for
// one row, then a repaint) against a repaint of the unchanged screen, and what it costs to rebuild
// and paint every row at once.
#include "BenchTiming.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "ui/library/LibraryScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The number in the id ties the data together: grants, installed versions and status texts are all
// keyed by "product-N", so a changed id format has to come from here alone. Categories repeat in
// threes, so product 4 is an "Effect" (4 % 3 = 1).
std::vector<tsh::Product> makeProducts (int count)
{
    static const char* categories[] = {"Instrument", "Effect", "Application"};
    std::vector<tsh::Product> products;
    for (int i = 0; i < count; ++i)
    {
        auto id = "product-" + std::to_string (i);
        products.push_back ({id, "Product number " + std::to_string (i), categories[i % 3], "audio.tindle." + id, ""});
    }
    return products;
}

// Walks the products once and gives each an "installer" grant, plus a "manual" one for every
// fourth. With 500 products that makes 500 + 125 = 625 grants, so some rows have two grants to
// deal with.
tsh::AccountLibrary makeSession (const std::vector<tsh::Product>& products)
{
    tsh::AccountLibrary session{"Bench Account", *tsh::Url::parse ("https://tindlesounds.example/logout"), {}};
    for (size_t i = 0; i < products.size(); ++i)
    {
        const auto& id = products[i].id;
        auto url = *tsh::Url::parse ("https://tindlesounds.example/wp-admin/admin-post.php?action=tsh_fetch&product=" + id);
        // The remainders vary the rows without randomness, so that runs stay comparable: product
        // 10 gets version "2.3" (10 % 7) and "arm64" (10 % 5 is 0), product 11 gets "2.4" and
        // "universal".
        session.grants.push_back (
            {id, "installer", "2." + std::to_string (i % 7), std::string (i % 5 == 0 ? "arm64" : "universal"), url});
        if (i % 4 == 0)
            session.grants.push_back ({id, "manual", "1.0", std::nullopt, url});
    }
    return session;
}
} // namespace

int main (int argc, char** argv)
{
    const int count = argc > 1 ? std::max (1, std::atoi (argv[1])) : 500;
    // An odd number, so that the sorted times have a single middle one.
    const int runs = 101;

    // JUCE takes a process for a standalone application when this pointer is set. The function
    // gives no application object, since main drives the screen itself.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    // The process id keeps two runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("bench-window-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder / "Resources");
    {
        // These objects live in an inner block, so that they are gone before the folder they were
        // given is removed. Their order matters too: the model is built on the three before it and
        // the screen on the model, and they are destroyed in reverse.
        tsh::UserDefaults defaults (folder / "settings.json");
        tsh::BundleResources resources (folder / "Resources");
        auto http = tsh::makeCurlHttpClient();
        tsh::LibraryState model (tsh::LibraryEnvironment{defaults, resources, *http, "http://127.0.0.1:9/unused"});

        auto products = makeProducts (count);
        model.products = products;
        model.session = makeSession (products);
        // Every third product is installed at "2.0", which mixes the rows: product 3 is offered
        // "2.3", product 21 the same "2.0", and product 1 is not installed.
        std::map<std::string, std::string> installed;
        for (int i = 0; i < count; i += 3)
            installed[products[static_cast<size_t> (i)].id] = "2.0";
        model.installed = installed;

        tsh::LibraryScreen screen (model, {}, tsh::ScreenEnvironment{});
        screen.setSize (1000, 720);
        juce::Image canvas (juce::Image::ARGB, 1000, 720, true);

        // Draws the whole screen into memory, with no window or message loop involved. A new
        // Graphics for each call starts without the clip or state of the last one.
        auto paint = [&]
        {
            juce::Graphics g (canvas);
            screen.paintEntireComponent (g, true);
        };
        // An untimed first paint, so that one-time work does not land in the first measured run.
        paint();

        // Interleaved, so that both see the same load on a shared machine: a repaint of the unchanged
        // screen, and one row's new status (as download progress sets it many times a second) followed
        // by a repaint.
        const auto& target = products[1].id;
        std::vector<double> unchangedTimes, changedTimes;
        for (int i = 0; i < runs; ++i)
        {
            auto start = std::chrono::steady_clock::now();
            paint();
            auto middle = std::chrono::steady_clock::now();
            // The text differs in each run, from "0.0 MB" to "100.0 MB", so no run sets a status
            // that is already there. The time from middle to end covers this update as well as the
            // repaint.
            model.downloadStatus.modify ([&] (auto& status) { status[target] = std::to_string (i) + ".0 MB of 80.0 MB"; });
            paint();
            auto end = std::chrono::steady_clock::now();
            unchangedTimes.push_back (std::chrono::duration<double, std::milli> (middle - start).count());
            changedTimes.push_back (std::chrono::duration<double, std::milli> (end - middle).count());
        }
        const auto unchanged = tsh::bench::median (unchangedTimes);
        const auto statusChange = tsh::bench::median (changedTimes);
        auto& table = screen.parts().table;
        // Read before anything else is painted, so that the count still belongs to the last status
        // change.
        const auto redrawnByStatus = table.rowsRedrawnLastTime();

        // The same without painting: what the screen's update itself costs.
        const auto statusOnly = tsh::bench::medianMilliseconds (
            runs, [&] (int i)
            { model.downloadStatus.modify ([&] (auto& status) { status[target] = std::to_string (i) + ".5 MB of 80.0 MB"; }); });
        const auto messageOnly = tsh::bench::medianMilliseconds (runs, [&] (int i) { model.message = std::to_string (i); });

        // Every row changes at once (a new scan result): all rows rebuilt, then the screen repainted.
        auto everyRowChanged = [&] (int i)
        {
            // The first run also adds the two thirds of the products that were not installed;
            // later runs change only versions.
            std::map<std::string, std::string> everything;
            for (const auto& product : products)
                everything[product.id] = "1." + std::to_string (i);
            model.installed = everything;
        };
        const auto fullRebuild = tsh::bench::medianMilliseconds (15,
                                                                 [&] (int i)
                                                                 {
                                                                     everyRowChanged (i);
                                                                     paint();
                                                                 });
        const auto redrawnByScan = table.rowsRedrawnLastTime();

        // Painting every row, also those scrolled out of sight, for comparison.
        juce::Image rowCanvas (juce::Image::ARGB, tsh::TableColumns::rowWidth, tsh::ProductRow::height, true);
        // One canvas of a single row's size serves all rows, each drawn over the one before. A
        // component paints from its own top left corner, so its place in the list does not matter.
        const auto allRowsPainted = tsh::bench::medianMilliseconds (5,
                                                                    [&] (int)
                                                                    {
                                                                        for (auto* row : table.rows())
                                                                        {
                                                                            juce::Graphics g (rowCanvas);
                                                                            row->paintEntireComponent (g, true);
                                                                        }
                                                                    });

        std::printf ("products: %d, %d runs, 1000 x 720 screen\n", count, runs);
        std::printf ("unchanged repaint: %.3f ms median\n", unchanged);
        std::printf ("one status change and repaint: %.3f ms median (rows redrawn: %d)\n", statusChange, redrawnByStatus);
        std::printf ("update without painting: %.3f ms for a status, %.3f ms for a message\n", statusOnly, messageOnly);
        std::printf ("every row changed and repaint: %.3f ms median (rows redrawn: %d; goal under 33.3 ms, one 30 Hz frame)\n",
                     fullRebuild, redrawnByScan);
        std::printf ("all %d rows painted off screen: %.3f ms median\n", count, allRowsPainted);
        // The upper figure holds a repaint of its own, so an update that cost nothing would give
        // about 1. With 4 ms unchanged and 6 ms for the change, the ratio is 1.50.
        std::printf ("window: ratio %.2f (goal 2)\n", statusChange / unchanged);
    }
    std::filesystem::remove_all (folder);
}
