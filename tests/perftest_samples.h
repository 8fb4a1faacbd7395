// Sample input for the micro-benchmarks: fixed-form lines of a typical statement mix.
#pragma once

#include <iterator>
#include <string>
#include <vector>

namespace callmap::perftest {

// `count` source lines: comments, assignments, IF, DO, I/O, CALLs and continuation lines,
// every other one with a sequence number in columns 73 to 80.
inline std::vector<std::string> sampleLines(std::size_t count) {
  static const char* const kLines[] = {
      "C     UPDATE THE RESIDUAL",
      "      X = A(I)/C(K) * C(I) + XMAX * Y - Y",
      "      DO 130 L = 1, N",
      "      DT = XMIN * B(NIT) - TOL - A(M)",
      "  130 CONTINUE",
      "      IF (X .GT. Y) THEN",
      "      Y = AREA12(X, N) + 1.0",
      "      ELSE",
      "      CALL SOLVE(A, N)",
      "      END IF",
      "      WRITE(6,200) X, N",
      "  200 FORMAT(1X,'RESULT ',F10.4,I6)",
      "      S = A(I) + B(I) *",
      "     &    C(I) - NORM7(D, N)",
      "      IF (N .GT. 0) CALL REPORT(N)",
      "      WRITE(6,*) 'FLUX3 DONE', X",
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = kLines[i % (sizeof kLines / sizeof *kLines)];
    if (i % 2 == 0) {
      line.resize(72, ' ');
      line += "SEQ" + std::to_string(10000 + i % 90000);
    }
    lines.push_back(line);
  }
  return lines;
}

// `count` free-form source lines of a typical mix: comments, assignments, IF blocks, DO loops,
// I/O, CALLs, ";", "&" continuations (one inside a character constant), labels, a "#" line,
// in lower, upper and mixed case.
inline std::vector<std::string> freeFormSampleLines(std::size_t count) {
  static const char* const kLines[] = {
      "    ! update the residual",
      "    x = a(i)/c(k) * c(i) + x_max * y - y",
      "    sweep: do l = 1, n",
      "      dt = x_min * b(nit) - tol - a(m)   ! scaled",
      "    end do sweep",
      "    if (x > y) then",
      "      y = area12(x, n) + 1.0_dp; k = k + 1",
      "    else",
      "      call solve(a, n)",
      "    end if",
      "    write (*, 200) x, n",
      "200 format (1x, 'result ', f10.4, i6)",
      "    s = a(i) + b(i) * &",
      "        & c(i) - norm7(d, n)",
      "    IF (N > 0) CALL Report(N)",
      "    print '(a)', 'flux3 done, &",
      "      &see the log'",
      "#ifdef TRACE",
      "    Call Trace(x)",
      "#endif",
      "",
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) lines.emplace_back(kLines[i % std::size(kLines)]);
  return lines;
}

// 500 FUNCTION names of 4 to 7 characters, some of them named in the sample lines.
inline std::vector<std::string> sampleFunctionNames() {
  static const char* const kStems[] = {"AREA", "DIST", "NORM", "EVAL", "FLUX", "GRAD", "HEAT"};
  std::vector<std::string> names;
  for (int i = 0; names.size() < 500; ++i) names.push_back(kStems[i % 7] + std::to_string(i / 7));
  return names;
}

}  // namespace callmap::perftest
