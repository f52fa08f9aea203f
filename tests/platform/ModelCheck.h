#pragma once

// Qt's own checks of an item model, run over a list's model while a test drives the list: every
// change the model reports (resets, rows in and out, data changed) must leave indexes, parents,
// row counts and data consistent. A broken rule fails the running test.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TModelCheck {
public:
    explicit TModelCheck(QAbstractItemModel* model) {
        Failures().clear();
        previous_ = qInstallMessageHandler(&Collect);
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~TModelCheck() {
        tester_.reset();
        qInstallMessageHandler(previous_);
        for (const QString& failure : Failures())
            ADD_FAILURE() << failure.toStdString();
    }
    TModelCheck(const TModelCheck&) = delete;
    TModelCheck& operator=(const TModelCheck&) = delete;

    // The failures so far, for a test that reports them at a step of its own.
    static QStringList& Failures() {
        static QStringList failures;
        return failures;
    }

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && QLatin1String(context.category) == QLatin1String("qt.modeltest") &&
            type != QtDebugMsg && type != QtInfoMsg)
            Failures().append(message);
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};
