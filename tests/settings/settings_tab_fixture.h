#pragma once
// The Club Settings tab in a signed-in dashboard against the stand-in, with a fake file picker,
// and the logo files the checks are tried with.
#include "frame/frame_fixture.h"

#include "core/platform/fake_file_picker.h"
#include "screens/dashboard/tabs/club_settings_tab/club_settings_tab.h"
#include "screens/dashboard/tabs/club_settings_tab/logo_upload_field.h"
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"
#include "shared/widgets/buttons/filled_button.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

namespace dk::test {

// PNG files made here: of an exact size (a private chunk pads a real image), cut short, or
// claiming a huge picture in a few bytes.
class LogoFiles
{
public:
    QString dir() const { return m_dir.path(); }

    static QByteArray png(int w, int h, bool noisy = false)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(16, 185, 129));
        if (noisy) {
            QRandomGenerator rng(7);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) image.setPixel(x, y, rng.generate() | 0xFF000000u);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // A readable PNG of exactly `size` bytes.
    static QByteArray pngOfSize(qint64 size)
    {
        QByteArray bytes = png(32, 32);
        const qsizetype iend = bytes.size() - 12;
        const qint64 padding = size - bytes.size() - 12;
        return bytes.left(iend) + chunk("prVt", QByteArray(padding, 'x')) + bytes.mid(iend);
    }
    // 30,000 x 30,000 RGBA declared, a few bytes of data.
    static QByteArray hugeDeclaredPng()
    {
        QByteArray header("\x89PNG\r\n\x1a\n", 8);
        QByteArray ihdr(13, '\0');
        qToBigEndian<quint32>(30000, ihdr.data());
        qToBigEndian<quint32>(30000, ihdr.data() + 4);
        ihdr[8] = 8;  // bit depth
        ihdr[9] = 6;  // RGBA
        QByteArray rows(30000 * 4 + 1, '\0');
        QByteArray idat = qCompress(rows, 9).mid(4); // a zlib stream: the first row only
        return header + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
    }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
        return path;
    }

private:
    static quint32 crc32(const QByteArray &data)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : data) {
            crc ^= quint8(ch);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    }
    static QByteArray chunk(const char *type, const QByteArray &data)
    {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray typed = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(typed), crc.data());
        return out + typed + crc;
    }
    QTemporaryDir m_dir;
};

class SettingsTabFixture : public FrameFixture
{
public:
    // The dashboard on Club Settings, once the tab's first load has ended (signed in here
    // unless the test did it).
    club_settings::SettingsContent *openTab(int width = 1400, int height = 900)
    {
        if (account.email.isEmpty()) account = signedIn();
        if (!startRoot(width, height)) return nullptr;
        MainShell *shell = waitForShell();
        if (!shell) return nullptr;
        dashboard = shell->dashboard();
        dashboard->setCurrentIndex(7);
        settings = &AppProviders::current()->settings();
        if (!QTest::qWaitFor([this] { return content() && !settings->isLoading() && settings->clubSettings(); }, 10000))
            return nullptr;
        return content();
    }
    club_settings::ClubSettingsTab *tab() const
    {
        return dashboard ? qobject_cast<club_settings::ClubSettingsTab *>(dashboard->currentTab()) : nullptr;
    }
    club_settings::SettingsContent *content() const { return tab() ? tab()->view()->content() : nullptr; }

    bool waitForMessage(const QString &text, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return messageText() == text; }, ms);
    }

    // Picks a small logo through the field and stores it with "UPDATE SETTINGS"; true once
    // the stored logo is shown.
    bool uploadLogo(club_settings::SettingsContent *form, const QString &name, QSize size = {40, 40})
    {
        picker.answers.enqueue(FakeFilePicker::chosen(files.write(name, LogoFiles::png(size.width(), size.height()))));
        QTest::mouseClick(form->logoField()->chooseButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([form] { return form->logoField()->pickedFile().has_value(); }, 5000)) return false;
        QTest::mouseClick(form->updateButton(), Qt::LeftButton);
        if (!waitForMessage(QStringLiteral("Updated successfully"))) return false;
        return QTest::qWaitFor([form] { return !form->shownLogo().isNull(); }, 10000);
    }

    FakeFilePicker picker;
    LogoFiles files;
    backend::Account account;
    QPointer<DashboardScreen> dashboard;
    QPointer<SettingsProvider> settings;
};

} // namespace dk::test
