#pragma once

// The game controller's statistics of one finished level. The analytics logger accepts it with the
// level events and sends none of it.
struct UserAnalyticParam {
  float PlayTime = 0;  // seconds played
  float EnemyKilled = 0;
  float FireTime = 0;  // shots fired
  float FirePerEnemy = 0;

  UserAnalyticParam() = default;
  explicit UserAnalyticParam(float all) : PlayTime(all), EnemyKilled(all), FireTime(all), FirePerEnemy(all) {}
};
