// The five rigs as the rest of the game finds them: tags, names, children, axles, prices, and
// the hand-over from the first trailer to the second.
#include "content/trucks/truck_data.h"
#include "engine/physics/joint.h"
#include "game/core/store_manager_zeth.h"
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TruckPrefabTest : public VehicleWorld, public ::testing::WithParamInterface<int> {};

TEST_P(TruckPrefabTest, CarriesEveryMarkTheGameLooksFor) {
    const int k = GetParam();
    Rig rig = spawn(k);
    hw::GameObject* truck = rig.truck;
    EXPECT_EQ(truck->name, truckData(k).name);
    EXPECT_EQ(hw::findWithTag("Vehicle"), truck);
    ASSERT_NE(rig.car, nullptr);
    ASSERT_NE(rig.body, nullptr);

    // Each tag exactly once, on this truck.
    for (const char* tag : {"CloseTrailer", "OpenTrailer", "Barrel", "Box", "Wood", "Tank", "PlayerVehicle", "CameraLc"}) {
        const auto found = hw::findObjectsWithTag(tag);
        ASSERT_EQ(found.size(), 1u) << tag;
        EXPECT_TRUE(found[0]->transform().isChildOf(truck->transform())) << tag;
    }
    for (const char* name : {"Campos", "CubeCamera", "FrontCam", "PLAYER"}) {
        hw::GameObject* point = hw::findObject(name);
        ASSERT_NE(point, nullptr) << name;
        EXPECT_TRUE(point->transform().isChildOf(truck->transform())) << name;
    }
    for (const char* marker : {"CarFront", "CarBack"}) {
        hw::Transform* t = truck->transform().find(marker);
        ASSERT_NE(t, nullptr) << marker;
        EXPECT_NE(t->gameObject().getComponent<hw::Collider>(), nullptr) << marker;
    }
    hw::Transform* back = rig.trailer->transform().find("TrailerBack");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->gameObject().getComponent<hw::Collider>(), nullptr);
    EXPECT_NE(hw::findWithTag("PlayerVehicle")->getComponent<hw::Collider>(), nullptr);
    EXPECT_NE(hw::findWithTag("CameraLc")->getComponent<hw::Collider>(), nullptr);
    const auto trailerColliders = hw::findObjectsWithTag("TruckTrailer");
    ASSERT_EQ(trailerColliders.size(), 1u) << "only the active trailer is found";
    EXPECT_TRUE(trailerColliders[0]->transform().isChildOf(rig.trailer->transform()));

    // First child: the trailer for barrels and boxes, coupled; second: the tanker, waiting.
    hw::GameObject* second = &truck->transform().child(1)->gameObject();
    EXPECT_TRUE(rig.trailer->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    for (hw::GameObject* t : {rig.trailer, second}) {
        ASSERT_NE(t->getComponent<TrailerController>(), nullptr);
        ASSERT_NE(t->getComponent<hw::CouplingJoint>(), nullptr);
        EXPECT_EQ(t->getComponent<hw::CouplingJoint>()->connectedBody.get(), rig.body);
        EXPECT_NE(t->getComponent<hw::Rigidbody>(), nullptr);
    }

    // Axles front to back: a steered front axle, two driven rear axles; six tyres.
    ASSERT_EQ(rig.car->axleInfos.size(), 3u);
    EXPECT_TRUE(rig.car->axleInfos[0].steering);
    EXPECT_FALSE(rig.car->axleInfos[0].motor);
    EXPECT_TRUE(rig.car->axleInfos[1].motor && rig.car->axleInfos[2].motor);
    EXPECT_EQ(rig.car->Tyres.size(), 6u);
    for (const auto& tyre : rig.car->Tyres) EXPECT_NE(tyre.get(), nullptr);
    EXPECT_EQ(rig.trailerController->trailerAxleInfos.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Trucks, TruckPrefabTest, ::testing::Range(0, kTruckCount),
                         [](const auto& tp) { return std::string(truckData(tp.param).name); });

TEST(TruckData, PricesAndStrengthClimbFromT1ToT5) {
    for (int k = 0; k < kTruckCount; ++k) {
        EXPECT_EQ(truckData(k).price, StoreManager_zeth::truckPrices[static_cast<size_t>(k)]);
        EXPECT_EQ(std::string(truckData(k).name), "T" + std::to_string(k + 1));
    }
    for (int k = 1; k < kTruckCount; ++k) {
        const TruckData &weaker = truckData(k - 1), &stronger = truckData(k);
        // Pulling power at 3000 rpm per kilogram of rig.
        const float before = weaker.engine.powerArray[3] / (weaker.tractorMass + weaker.trailerMass);
        const float after = stronger.engine.powerArray[3] / (stronger.tractorMass + stronger.trailerMass);
        EXPECT_GT(after, before) << stronger.name << " pulls harder for its weight than " << weaker.name;
    }
}

using TrailerSwapTest = VehicleWorld;

// The hand-over zone shows the second child and hides the first while the truck stands: the
// tanker then rides on its own coupling and brakes with the tractor.
TEST_F(TrailerSwapTest, TheSecondTrailerTakesOverOnItsCoupling) {
    ground();
    Rig rig = spawn(0);
    steps(25);
    hw::GameObject* tanker = &rig.truck->transform().child(1)->gameObject();
    rig.trailer->setActive(false);
    tanker->setActive(true);
    steps(25);
    auto* tc = tanker->getComponent<TrailerController>();
    rig.car->inputs.yAxis = 1.f;
    seconds(6.f);
    const glm::vec3 kingpin = rig.truck->transform().transformPoint(rig.kingpinLocal);
    EXPECT_GT(rig.position().z, 5.f);
    EXPECT_LT(glm::distance(tanker->transform().position(), kingpin), 0.05f);

    rig.car->inputs.yAxis = 0.f;
    key(hw::Key::Space, true);
    steps(2);
    EXPECT_GT(tc->trailerAxleInfos[0].leftWheel.collider->brakeTorque, 0.f);
}

} // namespace
