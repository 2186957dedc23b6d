#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"

// The base of typed configuration records read from CSV tables: row 1 names the fields,
// row 2 is skipped, each later row is a record. Fields may be 32- or 64-bit ints, text or
// floats (numbers with "." as the decimal point in any locale). A field named "key" or "id"
// files the record under its text form. Tables are read once per file name and shared.
// Record types list their fields in Reflect and register with ENGINE_REGISTER_RECORD.
class GameConfigDataBase {
public:
    virtual ~GameConfigDataBase() = default;
    // The file read when none is named; empty in the base.
    virtual std::string getFilePath() { return {}; }

    // One table: records by key, and the entries in the order they were made.
    struct Table {
        std::unordered_map<std::string, std::shared_ptr<GameConfigDataBase>> byKey;
        std::vector<std::shared_ptr<GameConfigDataBase>> entries;
    };
    static inline std::unordered_map<std::string, Table> dataDic;

    // The record of T under `key`; throws std::out_of_range "no this config" when absent and
    // std::bad_cast-like std::runtime_error when the table holds another type.
    template <class T>
    static std::shared_ptr<T> GetConfigData(const std::string& key, std::optional<std::string> fileName = std::nullopt) {
        const std::string file = fileName ? *fileName : ClassName<T>();
        if (!dataDic.count(file)) ReadConfigData<T>(file);
        const Table& table = dataDic.at(file);
        auto it = table.byKey.find(key);
        if (it == table.byKey.end()) throw std::out_of_range("no this config");
        return Cast<T>(it->second);
    }

    // Every entry of the file's table, as T, in the order they were made.
    template <class T>
    static std::vector<std::shared_ptr<T>> GetConfigDatas(std::optional<std::string> fileName = std::nullopt) {
        const std::string file = fileName ? *fileName : ClassName<T>();
        if (!dataDic.count(file)) ReadConfigData<T>(file);
        std::vector<std::shared_ptr<T>> out;
        for (const auto& record : dataDic.at(file).entries) out.push_back(Cast<T>(record));
        return out;
    }

    // Reads the text asset `fileName` (else T's getFilePath()) into dataDic; throws on any
    // fault, leaving no table, so a later request reads again.
    template <class T>
    static void ReadConfigData(std::optional<std::string> fileName = std::nullopt) {
        static_assert(std::is_base_of_v<GameConfigDataBase, T>);
        const std::string file = fileName ? *fileName : T().getFilePath();
        dataDic[file] = ReadTable(file, engine::FieldsOf<T>(), ClassName<T>(), [] {
            auto record = std::make_shared<T>();
            void* fields = record.get();
            return std::make_pair(std::shared_ptr<GameConfigDataBase>(std::move(record)), fields);
        });
    }

    // Forgets every table (tests).
    static void ClearAll() { dataDic.clear(); }

private:
    using Maker = std::pair<std::shared_ptr<GameConfigDataBase>, void*> (*)();

    static Table ReadTable(const std::string& file, const std::vector<engine::FieldInfo>& fields,
                           const std::string& typeName, Maker make);

    // T's registered name without its namespace.
    template <class T>
    static std::string ClassName() {
        const std::string name = engine::TypeRegistry::NameOf<T>();
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? name : name.substr(dot + 1);
    }

    template <class T>
    static std::shared_ptr<T> Cast(const std::shared_ptr<GameConfigDataBase>& record) {
        auto typed = std::dynamic_pointer_cast<T>(record);
        if (!typed) throw std::runtime_error("invalid cast: the table holds records of another type");
        return typed;
    }
};
