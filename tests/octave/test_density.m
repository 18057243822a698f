% nufft2_density from the build tree: its own tests (which the package's
% `pkg test` also runs), and the weights of an interleaved Archimedean
% spiral against its analytic ramp away from the centre and the edge
% (measured 0.94 to 1.08).
1;
[passed, total] = test('nufft2_density', 'quiet', stdout);
assert(total > 0 && passed == total, 'nufft2_density: %d of %d tests passed', passed, total);

% 8 arms of 4 turns out to R = 32: neighbouring arms 1 apart, points along
% an arm R sqrt(1 + (2 pi L t)^2) / S apart; far from the centre a point
% stands for 2 pi R |k| / (I S).
N = 64;  R = N / 2;  I = 8;  L = 4;  S = 800;
t = ((0:S-1)' + 0.5) / S;
z = (R * t) .* exp(1i * (2 * pi * L * t + 2 * pi * (0:I-1) / I));
w = nufft2_density(real(z), imag(z), N, N);
k = abs(z(:));
inside = k >= 3 & k <= R - 8;
ratio = w(inside) ./ (2 * pi * R * k(inside) / (I * S));
assert(all(w > 0));
assert(all(abs(ratio - 1) < 0.12), 'spiral: w / ramp from %.3f to %.3f', min(ratio), max(ratio));
assert(abs(median(ratio) - 1) < 0.01);
disp('density: ok');
